// Cases that close descriptor 1 and stdout, fork children that linger, storm
// the environment and ignore SIGCHLD leave every other case of the same run
// whole: each printing case's captured output is all there and only its own,
// every golden file rewritten meanwhile holds exactly its own text and no
// temporary is left beside them, every tool run ends with its own output, and
// the run ends by itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runner/platform/file_contents.hpp"
#include "tests/runner/support/suite_process.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using runner::test_support::ChildResult;
using runner::test_support::run_child;

// The suite's numbers (neighbours_suite.cpp).
constexpr int printed_lines = 300;
constexpr int golden_files = 60;

// Each case's captured output, as --show-output shows it, by case name.
std::map<std::string, std::string> shown_outputs(const std::string& report) {
    std::map<std::string, std::string> outputs;
    const std::string opening = "\n---- ";
    for (std::size_t at = report.find(opening); at != std::string::npos; at = report.find(opening, at + 1)) {
        const std::size_t name_start = at + opening.size();
        const std::size_t name_end = report.find(" stdout ----\n", name_start);
        if (name_end == std::string::npos) break;
        const std::size_t text_start = name_end + std::string(" stdout ----\n").size();
        // Each shown output is followed by an empty line, the last one by two.
        const std::size_t last = report.find("\n\nsuccesses:", text_start);
        std::size_t text_end = std::min(report.find(opening, text_start), last);
        if (text_end == std::string::npos) text_end = report.size();
        outputs[report.substr(name_start, name_end - name_start)] = report.substr(text_start, text_end - text_start);
    }
    return outputs;
}

std::string printed_by(const std::string& who) {
    std::string text;
    for (int i = 0; i < printed_lines; ++i)
        text += who + " printf " + std::to_string(i) + "\n" + who + " cout " + std::to_string(i) + "\nerr line\n";
    return text;
}

std::string golden_text(const std::string& name) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += name + " line " + std::to_string(i) + "\n";
    return text;
}

std::string text_of(const fs::path& file) {
    runner::Bytes bytes = runner::platform::read_file(file).value();
    return {bytes.begin(), bytes.end()};
}

TEST(Neighbours, NothingOneCaseDoesToDescriptorsProcessesOrTheEnvironmentReachesAnother) {
    runner::test_support::TemporaryDirectory directory;
    const fs::path folder = directory.path() / "golden";
    fs::create_directory(folder);

    ChildResult result = run_child(NEIGHBOURS_SUITE, {"--test-threads", "12", "--show-output"},
                                   {{"GOLDEN_UPDATE", "1"}, {"NEIGHBOURS_GOLDEN_DIR", folder.string()}});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("test result: ok. 11 passed; 0 failed; 1 ignored;"), std::string::npos) << result.out;

    const std::map<std::string, std::string> expected_outputs = {
        {"closes_descriptor_1", "closer before\n"},  {"closes_stdout_stream", "stream closer before\n"},
        {"prints_a", printed_by("prints_a")},        {"prints_b", printed_by("prints_b")},
        {"rewrites_golden_files", "rewrote 60\n"},   {"forks_and_lingers", "forked 20\n"},
        {"changes_the_environment", "storm over\n"}, {"writes_to_a_closed_pipe", "pipe closed\n"},
    };
    const std::map<std::string, std::string> outputs = shown_outputs(result.out);
    ASSERT_EQ(outputs.size(), expected_outputs.size()) << result.out;
    for (const auto& [name, expected] : expected_outputs) {
        // Compared as a whole but not printed whole: a printing case's output is long.
        auto shown = outputs.find(name);
        ASSERT_NE(shown, outputs.end()) << name;
        EXPECT_TRUE(shown->second == expected) << name << " shows:\n" << shown->second.substr(0, 2000);
    }

    std::vector<std::string> rewritten;
    std::istringstream err(result.err);
    for (std::string line; std::getline(err, line);) rewritten.push_back(line);
    std::vector<std::string> expected_rewritten;
    std::vector<std::string> expected_files;
    for (int i = 0; i < golden_files; ++i) {
        const std::string name = "file" + std::to_string(i) + ".stdout";
        expected_rewritten.push_back("golden file rewritten: " + (folder / name).string());
        expected_files.push_back(name);
    }
    std::sort(rewritten.begin(), rewritten.end());
    std::sort(expected_rewritten.begin(), expected_rewritten.end());
    EXPECT_EQ(rewritten, expected_rewritten);

    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    std::sort(expected_files.begin(), expected_files.end());
    ASSERT_EQ(files, expected_files);
    for (int i = 0; i < golden_files; ++i) {
        const std::string name = "file" + std::to_string(i);
        EXPECT_EQ(text_of(folder / (name + ".stdout")), golden_text(name)) << name;
    }
}

// A golden file's temporary is registered before it is made: a process ended
// while it writes one (here by SIGXFSZ) leaves it to whoever cleans up after
// it, which has removed it by the time the run's output ends: the watchdog of
// a run in one process, which the signal ends, or the owner of a worker
// process, whose case fails.
TEST(Neighbours, AProcessEndedWhileSavingAGoldenFileLeavesNoTemporary) {
    struct Mode {
        const char* in_process;
        int status;
    };
    for (const Mode& mode : {Mode{"1", -1}, Mode{"", 101}}) {
        SCOPED_TRACE(std::string("TEST_IN_PROCESS=") + mode.in_process);
        runner::test_support::TemporaryDirectory directory;
        const fs::path folder = directory.path() / "golden";
        fs::create_directory(folder);

        ChildResult result = run_child(
            NEIGHBOURS_SUITE, {"--ignored", "--exact", "ended_while_saving"},
            {{"GOLDEN_UPDATE", "1"}, {"NEIGHBOURS_GOLDEN_DIR", folder.string()}, {"TEST_IN_PROCESS", mode.in_process}});
        EXPECT_EQ(result.status, mode.status) << result.out << result.err;
        if (mode.status == 101) {
            EXPECT_NE(result.out.find("the worker process running the test was killed by signal 25 (SIGXFSZ)"),
                      std::string::npos)
                << result.out;
        }
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

}  // namespace
