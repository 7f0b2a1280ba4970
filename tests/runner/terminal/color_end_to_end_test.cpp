// Runs the demo suite with standard output redirected to a file and checks
// the colour sequences written there. The expected sequences come from the
// system's tput for the same terminal, so the test does not depend on the
// version of the installed description.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "compiled_description.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

// Returns the raw bytes tput prints, or nullopt when the pipe cannot be opened, tput is ended by a
// signal, or it exits with anything but 0. The arguments reach the shell unquoted, so pass plain
// literals such as "setaf 1".
std::optional<std::string> tput(const std::string& arguments) {
    FILE* pipe = ::popen(("tput -T xterm-256color " + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string output;
    char buffer[256];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    // pclose returns a wait status, not an exit code, so it is taken apart first. When tput is not
    // installed the shell exits with 127, which also ends as nullopt.
    int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

// The sequences of xterm-256color as the system's tput writes them.
struct Sequences {
    std::string red, green, yellow, reset;

    // The reset follows the text directly, so an expected line built from this also checks that
    // whatever comes after the word is uncoloured.
    std::string red_text(std::string_view text) const { return red + std::string(text) + reset; }
    std::string green_text(std::string_view text) const { return green + std::string(text) + reset; }
    std::string yellow_text(std::string_view text) const { return yellow + std::string(text) + reset; }

    // `text` without any of the sequences.
    std::string stripped(std::string text) const {
        // Each search starts again from the front after an erase, so repeated sequences all go.
        // With red as "\x1b[31m", "\x1b[31mFAILED" becomes "FAILED". The sequences must not be
        // empty: an empty string is found at 0 and erasing it makes no progress.
        for (const std::string* sequence : {&reset, &red, &green, &yellow}) {
            for (std::size_t at = text.find(*sequence); at != std::string::npos; at = text.find(*sequence))
                text.erase(at, sequence->size());
        }
        return text;
    }
};

// The same terminal name that tput() asks about, so the expected and the written sequences
// describe one terminal.
const EnvironmentChanges xterm = {{"TERM", "xterm-256color"}};

// Works on its own copy, so shared sets such as xterm stay as they are. A name present in both
// takes its value from `more`.
EnvironmentChanges with(EnvironmentChanges changes, const EnvironmentChanges& more) {
    for (const auto& [name, value] : more) changes[name] = value;
    return changes;
}

// Looks for the bare ESC byte, so it also notices sequences that Sequences does not know.
bool has_escape(const std::string& text) { return text.find('\x1b') != std::string::npos; }

// Fixture that asks tput for the expected sequences before each test and gives each test a
// directory for the output files and for a made-up terminal description.
class ColorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        auto red = tput("setaf 1");
        auto green = tput("setaf 2");
        auto yellow = tput("setaf 3");
        auto reset = tput("sgr0");
        // A skip in SetUp keeps the test body from running, so a body can count on all four
        // sequences being filled in.
        if (!red || !green || !yellow || !reset) GTEST_SKIP() << "tput does not know xterm-256color here";
        sequences_ = Sequences{*red, *green, *yellow, *reset};
    }

    // The demo suite's standard output, written to a file, with times and thread ids masked.
    std::string run_to_file(const std::vector<std::string>& arguments, const EnvironmentChanges& changes) {
        // The counter goes up before use, giving out1, out2 and so on. Tests that run the suite
        // several times thus never read back an earlier run's output.
        const std::string path = (directory_.path() / ("out" + std::to_string(++runs_))).string();
        ChildResult result = run_child_into_file(DEMO_SUITE, arguments, changes, path);
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. The exit
        // status is left unchecked, as the demo suite contains failing tests.
        EXPECT_EQ(result.err, "");
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        // Without masking, two runs would differ in their times, and neither the comparison of
        // whole outputs nor the fixed text " <T.TTTs>" could match.
        return mask_varying(content.str());
    }

    Sequences sequences_;
    terminal::testing::TemporaryDirectory directory_;
    int runs_ = 0;
};

TEST_F(ColorEndToEnd, PrettyWordsAreColoredInAFileUnderAlways) {
    // One test thread keeps the order of the results the same in both runs, which comparing them
    // byte for byte needs.
    std::string colored = run_to_file({"--color", "always", "--test-threads", "1"}, xterm);
    std::string plain = run_to_file({"--color", "never", "--test-threads", "1"}, xterm);
    const Sequences& s = sequences_;

    EXPECT_FALSE(has_escape(plain));
    // The colours are the only difference, and nothing else is sent to the terminal.
    EXPECT_EQ(s.stripped(colored), plain);
    EXPECT_FALSE(has_escape(s.stripped(colored)));
    // The text around each word pins down where the colour starts and ends: the reason of an
    // ignored test lies inside the yellow, the full stop after the summary's FAILED outside the
    // red.
    for (const std::string& line : {
             "test passes ... " + s.green_text("ok") + "\n",
             "test panic_with_text - should panic ... " + s.green_text("ok") + "\n",
             "test fails_with_assertion ... " + s.red_text("FAILED") + "\n",
             "test ignored_plain ... " + s.yellow_text("ignored") + "\n",
             "test ignored_with_reason ... " + s.yellow_text("ignored, needs a network") + "\n",
             "\ntest result: " + s.red_text("FAILED") + ". 6 passed; 6 failed;",
         }) {
        EXPECT_NE(colored.find(line), std::string::npos) << "missing: " << line;
    }
}

TEST_F(ColorEndToEnd, TerseMarksAreColoredInAFileUnderAlways) {
    std::string colored = run_to_file({"-q", "--color", "always", "--test-threads", "1"}, xterm);
    std::string plain = run_to_file({"-q", "--color", "never", "--test-threads", "1"}, xterm);
    const Sequences& s = sequences_;

    EXPECT_EQ(s.stripped(colored), plain);
    // Every mark has its own colour and reset, so two ignored tests in a row give two complete
    // yellow pairs. The count after the marks stays uncoloured.
    for (const std::string& text : {
             "\n" + s.green_text(".") + " 1/14\n",
             "fails_with_assertion --- " + s.red_text("FAILED") + "\n",
             s.yellow_text("i") + s.yellow_text("i") + s.green_text(".") + " 6/14\n",
             "\ntest result: " + s.red_text("FAILED") + ". ",
         }) {
        EXPECT_NE(colored.find(text), std::string::npos) << "missing: " << text;
    }
}

TEST_F(ColorEndToEnd, TimesAreColoredByTheirLimits) {
    const std::vector<std::string> arguments = {
        "-Z", "unstable-options", "--report-time", "--color", "always", "--test-threads", "1", "passes"};
    const EnvironmentChanges unlocked = with(xterm, {{"TEST_ALLOW_UNSTABLE", "1"}});
    const Sequences& s = sequences_;
    struct Case {
        const char* limits;
        std::string time;
    };
    // The limits read "warn,critical". Any time reaches 0 and no demo test comes near 1000000, so
    // the outcome does not depend on the machine's speed: "0,0" reaches both limits and red wins,
    // "0,1000000" reaches only the first and gives yellow.
    const Case cases[] = {
        {"0,0", s.red_text(" <T.TTTs>")},           // at the critical time
        {"0,1000000", s.yellow_text(" <T.TTTs>")},  // at the warn time
        {"1000000,1000000", " <T.TTTs>"},           // under both: uncoloured
    };
    for (const Case& c : cases) {
        std::string output = run_to_file(arguments, with(unlocked, {{"TEST_TIME_UNIT", c.limits}}));
        const std::string line = "test passes ... " + s.green_text("ok") + c.time + "\n";
        EXPECT_NE(output.find(line), std::string::npos) << c.limits << ": missing " << line << " in " << output;
    }

    // Never coloured without colour, even at the critical time.
    std::string plain =
        run_to_file({"-Z", "unstable-options", "--report-time", "--color", "never", "--test-threads", "1", "passes"},
                    with(unlocked, {{"TEST_TIME_UNIT", "0,0"}}));
    EXPECT_NE(plain.find("test passes ... ok <T.TTTs>\n"), std::string::npos) << plain;
}

// The test itself passes; the critical limit of 0 turns it into a failure. The verdict and the
// time are coloured separately, so a reset and a new red stand between them.
TEST_F(ColorEndToEnd, TimeLimitFailureIsRed) {
    std::string output =
        run_to_file({"-Z", "unstable-options", "--ensure-time", "--color", "always", "--test-threads", "1", "passes"},
                    with(xterm, {{"TEST_ALLOW_UNSTABLE", "1"}, {"TEST_TIME_UNIT", "0,0"}}));
    const Sequences& s = sequences_;
    const std::string line =
        "test passes ... " + s.red_text("FAILED (time limit exceeded)") + s.red_text(" <T.TTTs>") + "\n";
    EXPECT_NE(output.find(line), std::string::npos) << output;
}

TEST_F(ColorEndToEnd, NoSequencesWithoutAUsableDescriptionOrWithoutColor) {
    struct Case {
        const char* why;
        std::vector<std::string> arguments;
        EnvironmentChanges changes;
    };
    // The first two cases do not ask for colour in a file; the others insist on it but leave the
    // suite without a usable description.
    const Case cases[] = {
        {"never", {"--color", "never"}, xterm},
        {"auto into a file", {"--color", "auto"}, xterm},
        {"unknown terminal", {"--color", "always"}, {{"TERM", "no-such-terminal"}}},
        {"no TERM", {"--color", "always"}, {}},
        {"no TERM under mintty", {"--color", "always"}, {{"MSYSCON", "mintty.exe"}}},
        {"unreadable description",
         {"--color", "always"},
         {{"TERM", "broken"}, {"TERMINFO", (directory_.path() / "db").string()}}},
    };
    // Has to be written before the loop starts the suite. Descriptions are filed under the first
    // letter of their name, hence db/b/broken. The first two bytes are the valid magic number 0432
    // in little-endian order, so the file fails only in what follows.
    directory_.write_file("db/b/broken", "\x1a\x01 not a description");
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--test-threads", "1"});
        std::string output = run_to_file(arguments, c.changes);
        // Shows that the suite really ran, as an empty output would pass the escape check too.
        EXPECT_NE(output.find("test result: FAILED. 6 passed"), std::string::npos) << c.why;
        EXPECT_FALSE(has_escape(output)) << c.why;
    }
}

}  // namespace
}  // namespace runner::test_support
