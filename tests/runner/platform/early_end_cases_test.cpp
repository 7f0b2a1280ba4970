// Runs early_end_cases_suite, whose cases end their worker process in every
// way a case can, as a child process, and compares its whole output in every
// format with one and with several workers: each case is reported once, the
// bad ones failed with a text that says how their worker ended, the others
// passed; the status is 101; no home and no tool outlives the run.

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ios>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace runner::test_support {
namespace {

const std::string expected_dir = EXPECTED_DIR;

// The processes of this machine whose command line holds `word`.
std::vector<std::string> processes_with(const std::string& word) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string line;
        try {
            std::ifstream in(entry.path() / "cmdline", std::ios::binary);
            line.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure&) {
            // The process ended while its command line was read: it is not left.
            continue;
        }
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(word) != std::string::npos) found.push_back(name + ": " + line);
    }
    return found;
}

std::string sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    return joined;
}

std::string mask_all(const std::string& text) {
    std::string masked = mask_exec_times(mask_varying(text));
    masked = std::regex_replace(masked, std::regex(R"(time="[0-9.]+")"), "time=\"T\"");
    return std::regex_replace(masked, std::regex(R"(timestamp="[^"]*")"), "timestamp=\"T\"");
}

struct Shape {
    const char* name;
    std::vector<std::string> arguments;
    bool sorted;  // completion order varies with several workers
};

class EarlyEndCases : public ::testing::TestWithParam<Shape> {};

TEST_P(EarlyEndCases, EveryCaseIsReportedOnceAndNothingIsLeft) {
    const Shape& shape = GetParam();
    TemporaryDirectory temp;
    // Names this run's tools among the machine's processes.
    const std::string hold = std::to_string(3000 + ::getpid() % 500) + ".5";
    ChildResult result = run_child(EARLY_END_SUITE, shape.arguments,
                                   {{"TMPDIR", temp.path().string()},
                                    {"TEST_CASE_TIMEOUT", "1"},
                                    {"EARLY_END_TOOL", EARLY_END_TOOL},
                                    {"EARLY_END_HOLD", hold},
                                    {"TEST_ALLOW_UNSTABLE", "1"},
                                    {"TEST_IN_PROCESS", std::nullopt}});
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(result.err, "");
    std::string out = mask_all(result.out);
    if (shape.sorted) out = sorted_lines(out);
    expect_equals_file(out, expected_dir + "/early_end_" + shape.name + ".txt");
    if (!shape.sorted) {
        EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << "a home was left behind";
    } else {
        // A home is made before its registration reaches the owner, so one
        // that another case was just making when its worker died can stay
        // behind, still empty; every home that holds something is removed.
        for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
            EXPECT_TRUE(entry.is_directory() && std::filesystem::is_empty(entry.path())) << entry.path();
    }
    EXPECT_EQ(processes_with("sleep " + hold), std::vector<std::string>{}) << "a tool was left running";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EarlyEndCases,
    ::testing::Values(
        Shape{"pretty_one_worker", {"--test-threads", "1"}, false},
        Shape{"terse_one_worker", {"--test-threads", "1", "--format", "terse"}, false},
        Shape{"json_one_worker", {"--test-threads", "1", "-Z", "unstable-options", "--format", "json"}, false},
        Shape{"junit_one_worker", {"--test-threads", "1", "-Z", "unstable-options", "--format", "junit"}, false},
        Shape{"pretty_four_workers", {"--test-threads", "4"}, true},
        Shape{"json_four_workers", {"--test-threads", "4", "-Z", "unstable-options", "--format", "json"}, true}),
    [](const auto& row) { return std::string(row.param.name); });

// A wrong time limit is refused before any case runs.
TEST(EarlyEndLimit, AWrongTimeLimitIsRefusedBeforeAnyCaseRuns) {
    for (const char* value : {"0", "-1", "abc", "1.2.3", ".5", "", "1s"}) {
        ChildResult result = run_child(EARLY_END_SUITE, {"k_passes_plainly"}, {{"TEST_CASE_TIMEOUT", value}});
        EXPECT_EQ(result.status, 101) << value;
        EXPECT_EQ(result.out, "") << value;
        EXPECT_EQ(result.err, std::string("error: TEST_CASE_TIMEOUT must be a number of seconds above 0, such as 2.5, "
                                          "but is `") +
                                  value + "`\n")
            << value;
    }
}

// TEST_IN_PROCESS=1 runs the cases in the process the user started, as a
// debugger wants them: a passing run prints the same bytes either way.
TEST(EarlyEndLimit, InProcessAndSeparatedRunsPrintTheSameBytes) {
    const std::vector<std::string> arguments = {"--test-threads", "1", "a_passes", "c_passes", "k_passes", "l_fails"};
    ChildResult separated = run_child(EARLY_END_SUITE, arguments, {{"EARLY_END_TOOL", EARLY_END_TOOL}});
    ChildResult in_process =
        run_child(EARLY_END_SUITE, arguments, {{"EARLY_END_TOOL", EARLY_END_TOOL}, {"TEST_IN_PROCESS", "1"}});
    EXPECT_EQ(separated.status, 101);
    EXPECT_EQ(in_process.status, 101);
    EXPECT_EQ(mask_varying(separated.out), mask_varying(in_process.out));
    EXPECT_EQ(separated.err, in_process.err);
}

}  // namespace
}  // namespace runner::test_support
