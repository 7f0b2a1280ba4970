// The golden suite started with one of its standard descriptors closed and a
// run log: the log file must not take the closed descriptor's place, or the
// report or the failure texts would land in it.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/runner/support/started_process.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace {

using namespace std::chrono_literals;
using runner::test_support::describe;
using runner::test_support::Ending;
using runner::test_support::StartedProcess;
using runner::test_support::TemporaryDirectory;

struct ClosedRow {
    const char* name;
    int closed;
    std::vector<std::string> arguments;  // besides the log option
    runner::test_support::EnvironmentChanges changes;
    int status;
    std::size_t log_lines;    // how many lines the log holds
    const char* error_start;  // how standard error starts
};

class ClosedDescriptor : public ::testing::TestWithParam<ClosedRow> {};

std::vector<std::string> lines_of(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_P(ClosedDescriptor, TheLogHoldsOnlyLogLines) {
    const ClosedRow& row = GetParam();
    TemporaryDirectory temp;
    const std::filesystem::path log = temp.path() / "run.log";
    runner::test_support::StartOptions options;
    options.arguments = {"--logfile", log.string()};
    options.arguments.insert(options.arguments.end(), row.arguments.begin(), row.arguments.end());
    options.changes = row.changes;
    options.changes["TMPDIR"] = temp.path().string();
    options.closed_descriptors = {row.closed};
    StartedProcess suite(GOLDEN_YOP, options);

    std::optional<Ending> ending = suite.wait_for(60s);
    ASSERT_TRUE(ending) << "the suite did not end";
    EXPECT_EQ(*ending, Ending{.exit_code = row.status}) << describe(*ending) << "\n" << suite.err();
    EXPECT_TRUE(suite.err().starts_with(row.error_start)) << suite.err();
    std::vector<std::string> lines = std::filesystem::exists(log) ? lines_of(log) : std::vector<std::string>{};
    EXPECT_EQ(lines.size(), row.log_lines);
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, std::regex(R"((ok|failed) golden_\w+)"))) << "not a log line: " << line;
}

// With standard output closed the report cannot be written: the deprecation
// warning already fails, which ends the run before it starts, as any other
// failed report write does.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, ClosedDescriptor,
    ::testing::Values(ClosedRow{"standard_input", 0, {}, {}, 0, 9, ""},
                      ClosedRow{"standard_output", 1, {}, {}, 101, 0, "error: io error when listing tests: "},
                      // Without capture, the failure texts of the cases go to the closed standard error.
                      ClosedRow{
                          "standard_error", 2, {"--no-capture"}, {{"YOP_BINARY", "/nonexistent/yop"}}, 101, 9, ""}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
