// Runs the print-paths suite as a child process, on every platform, against
// one set of expected outputs: captured, each write of a case through any
// print facility and from any thread it starts lands in its own section, in
// write order, and nothing reaches the console; uncaptured, each case's output
// stands between its own report lines; the machine formats stay well formed.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

const std::string expected_dir = std::string(EXPECTED_DIR) + "/print_paths_";
const EnvironmentChanges allow_unstable{{"TEST_ALLOW_UNSTABLE", "1"}};

// The machine formats' run times vary.
std::string mask_report_times(const std::string& text) {
    std::string masked = std::regex_replace(text, std::regex(R"("exec_time": [0-9.]+)"), "\"exec_time\": T");
    return std::regex_replace(masked, std::regex(R"( time="[0-9.]+")"), " time=\"T\"");
}

// One worker, so that the report's lines come in a fixed order; the two
// cases that must run at the same time are left to their own test.
std::vector<std::string> in_order(std::vector<std::string> options) {
    options.insert(options.end(), {"--test-threads", "1", "--skip", "concurrent::"});
    return options;
}

TEST(PrintPaths, EveryPrintPathAndEveryThreadIsCapturedWithItsCase) {
    const std::vector<std::string> json = {"-Z", "unstable-options", "--format", "json"};
    const std::vector<std::string> junit = {"-Z", "unstable-options", "--format", "junit", "--show-output"};
    const struct {
        const char* name;
        std::vector<std::string> options;
        const char* expected;
    } runs[] = {
        {"captured", {}, "captured.txt"},
        {"shown", {"--show-output"}, "show_output.txt"},
        {"json", json, "json.txt"},
        {"json shown", {"-Z", "unstable-options", "--format", "json", "--show-output"}, "json_show_output.txt"},
        {"junit", junit, "junit.txt"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        ChildResult result = run_child(PRINT_PATHS_SUITE, in_order(run.options), allow_unstable);
        EXPECT_EQ(result.status, 101);
        EXPECT_EQ(result.err, "");
        expect_equals_file(mask_report_times(mask_varying(result.out)), expected_dir + run.expected);
    }
}

TEST(PrintPaths, UncapturedOutputStandsBetweenItsCasesReportLines) {
    ChildResult result = run_child(PRINT_PATHS_SUITE, in_order({"--no-capture"}));
    EXPECT_EQ(result.status, 101);
    expect_equals_file(mask_varying(result.out), expected_dir + "no_capture.txt");
    expect_equals_file(mask_thread_ids(result.err), expected_dir + "no_capture.stderr.txt");
}

// The lines of the section "---- NAME stdout ----" of a report, up to the next
// blank line.
std::vector<std::string> section(const std::string& report, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(report);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "---- " + name + " stdout ----") {
            inside = true;
        } else if (inside) {
            if (line.empty()) break;
            lines.push_back(line);
        }
    }
    return lines;
}

// Lines of `lines` that start with `prefix`.
std::vector<std::string> starting_with(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line.starts_with(prefix)) kept.push_back(line);
    return kept;
}

std::vector<std::string> numbered(const std::string& prefix) {
    std::vector<std::string> lines;
    for (int line = 0; line < 100; ++line) lines.push_back(prefix + std::to_string(line));
    return lines;
}

// Two cases print at once, each from its own thread and a thread it starts:
// each case's section holds its own lines, each thread's in its write order,
// and nothing else.
TEST(PrintPaths, CasesPrintingAtTheSameTimeAreKeptApart) {
    ChildResult result = run_child(PRINT_PATHS_SUITE, {"--test-threads", "2", "--show-output", "concurrent::"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    for (const std::string name : {"left", "right"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> lines = section(result.out, "concurrent::" + name);
        EXPECT_EQ(lines.size(), 200u);
        EXPECT_EQ(starting_with(lines, name + " case "), numbered(name + " case "));
        EXPECT_EQ(starting_with(lines, name + " helper "), numbered(name + " helper "));
    }
}

}  // namespace
}  // namespace runner::test_support
