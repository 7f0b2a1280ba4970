// Compares our reading and expansion of every description installed on this
// machine with what the system's own tput prints for it.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "runner/terminal/terminfo_expand.hpp"
#include "runner/terminal/terminfo_search.hpp"

namespace runner::terminal {
namespace {

// A status of -1 stands for a command that could not be started or did not exit normally.
struct CommandResult {
    int status = -1;
    std::string output;
};

CommandResult run_shell(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A quote inside the text closes the quoting, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'. This lets a script that already holds quoted parts be quoted once more as a
// whole.
std::string shell_quoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What tput printed for one query and its exit status.
struct TputAnswer {
    std::string output;
    int status = -1;
};

// tput's answers for one terminal: colors, sgr0, setaf 0 and, when setaf 0
// succeeded, setaf 1 to 15 in one run of tput -S (their outputs back to back).
// Starting a process is the slow part, so one shell asks all of them; each
// answer is ended by \036, its exit status and \037.
struct TputAnswers {
    TputAnswer colors;
    TputAnswer sgr0;
    TputAnswer setaf0;
    std::optional<TputAnswer> setaf1_to_15;
};

// Returns nullopt when the output does not split into the expected records, which is different
// from tput answering with a failure status.
std::optional<TputAnswers> ask_tput(const std::filesystem::path& directory, const std::string& name) {
    const std::string tput = "tput -T " + shell_quoted(name);
    std::string batch;
    // The backslash and n stay two characters here; the shell's printf turns them into line ends,
    // since tput -S reads one request per line.
    for (int color = 1; color < 16; ++color) batch += "setaf " + std::to_string(color) + "\\n";
    // $? has to be read straight after the command it belongs to, before another one replaces it.
    const std::string end = "; printf '\\036%d\\037' $?";
    // TERMINFO points tput at the directory being checked. The status of setaf 0 is saved in a
    // variable because the printf that reports it would overwrite $?, and the test after it still
    // needs the value.
    std::string script = "export TERMINFO=" + shell_quoted(directory.string()) + "; exec 2>/dev/null; " + tput +
                         " colors" + end + "; " + tput + " sgr0" + end + "; " + tput +
                         " setaf 0; status=$?; printf '\\036%d\\037' $status; if [ $status = 0 ]; then printf '" +
                         batch + "' | " + tput + " -S" + end + "; fi";
    CommandResult result = run_shell("sh -c " + shell_quoted(script));
    std::vector<TputAnswer> answers;
    // Only a view, so `result` has to stay alive until the loop has copied out every record.
    std::string_view rest = result.output;
    while (!rest.empty()) {
        std::size_t record_end = rest.find('\037');
        if (record_end == std::string_view::npos) return std::nullopt;
        std::string_view record = rest.substr(0, record_end);
        // Searched from the end, so that a \036 within tput's own output is kept as output; after
        // the last mark there is only the status.
        std::size_t mark = record.rfind('\036');
        if (mark == std::string_view::npos) return std::nullopt;
        answers.push_back(
            {std::string(record.substr(0, mark)), std::atoi(std::string(record.substr(mark + 1)).c_str())});
        rest.remove_prefix(record_end + 1);
    }
    // Three records when setaf 0 failed, four when the batch of setaf 1 to 15 ran as well.
    if (answers.size() != 3 && answers.size() != 4) return std::nullopt;
    TputAnswers tput_answers{answers[0], answers[1], answers[2], std::nullopt};
    if (answers.size() == 4) tput_answers.setaf1_to_15 = answers[3];
    return tput_answers;
}

// The capability must exist, as the pointer is dereferenced at once; callers check that first. An
// expansion error is returned as text, so the comparison with tput fails and shows the reason.
// Padding such as $<5> is removed because tput does not print it as text.
std::string ours(const TerminfoDescription& description, std::string_view name, std::vector<TerminfoValue> parameters) {
    // New for each call, so no variable set by one expansion can affect the next.
    TerminfoVariables variables;
    auto expanded = expand_terminfo(*description.string(name), parameters, variables);
    if (!expanded) return "<expansion error: " + expanded.error() + ">";
    return without_padding(expanded.value());
}

// Makes control bytes readable in failure messages: ESC followed by [m becomes \x1b[m. The
// backslash is escaped too, so different bytes never look the same.
std::string visible(std::string_view bytes) {
    std::string text;
    // As unsigned char, a byte from 0x80 up stays positive and prints as two hex digits.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    return text;
}

TEST(InstalledTerminfoDatabase, SetafSgr0AndColorsMatchTput) {
    if (run_shell("command -v tput >/dev/null 2>&1").status != 0) GTEST_SKIP() << "tput is not installed";

    int compared = 0;
    int rejected_by_tput = 0;
    // A root that is missing on this machine is passed over.
    for (const char* root : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
        std::error_code error;
        if (!std::filesystem::is_directory(root, error)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
            // Follows symbolic links, so an alias that links to another description is checked
            // under its own name too.
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            // The file name serves as the terminal name.
            const auto answers = ask_tput(root, entry.path().filename().string());
            ASSERT_TRUE(answers) << "tput's answers could not be read";
            // Exit status 2 and above: tput does not accept the file as a terminal description.
            if (answers->colors.status > 1 || answers->sgr0.status > 1 || answers->setaf0.status > 1) {
                ++rejected_by_tput;
                continue;
            }

            auto read = read_terminfo_file(entry.path());
            ASSERT_TRUE(read) << read.error();
            const TerminfoDescription& description = read.value();
            ++compared;

            // A missing number counts as -1, which is also what tput prints for it.
            EXPECT_EQ(std::to_string(description.number("colors").value_or(-1)) + "\n", answers->colors.output);
            // Status 1 means that the terminal lacks the capability, so ours must lack it as well.
            if (answers->sgr0.status == 1) {
                EXPECT_EQ(description.string("sgr0"), nullptr);
            } else {
                ASSERT_NE(description.string("sgr0"), nullptr);
                EXPECT_EQ(visible(ours(description, "sgr0", {})), visible(answers->sgr0.output));
            }
            if (answers->setaf0.status == 1) {
                EXPECT_EQ(description.string("setaf"), nullptr);
                // Without setaf there are no colour sequences left to compare.
                continue;
            }
            ASSERT_NE(description.string("setaf"), nullptr);
            EXPECT_EQ(visible(ours(description, "setaf", {TerminfoValue{0}})), visible(answers->setaf0.output));
            // Present whenever setaf 0 exited with 0, the one case that gets this far.
            ASSERT_TRUE(answers->setaf1_to_15);
            EXPECT_EQ(answers->setaf1_to_15->status, 0);
            std::string setaf1_to_15;
            // Joined without separators, just as tput -S prints its answers. Going up to 15 also
            // covers the bright colours, for which many descriptions take another branch.
            for (std::int32_t color = 1; color < 16; ++color)
                setaf1_to_15 += ours(description, "setaf", {TerminfoValue{color}});
            EXPECT_EQ(visible(setaf1_to_15), visible(answers->setaf1_to_15->output));
        }
    }
    std::cout << "compared " << compared << " installed descriptions with tput; skipped " << rejected_by_tput
              << " files that tput rejects\n";
    // Reported as skipped, since a pass would suggest that something had been compared.
    if (compared == 0) GTEST_SKIP() << "no terminal descriptions are installed";
}

}  // namespace
}  // namespace runner::terminal
