// Runs the demo suite and the many-cases fixture as child processes and
// compares their whole output, with only times and thread ids masked.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

const std::string expected_dir = EXPECTED_DIR;

// Times and thread ids masked, and source positions in the slashes that the
// expected files, shared with Linux, have.
std::string masked(const std::string& out) { return mask_source_separators(mask_varying(out)); }

ChildResult demo(const std::vector<std::string>& arguments, const EnvironmentChanges& changes = {}) {
    return run_child(DEMO_SUITE, arguments, changes);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST(DemoSuite, PrettyReportWithOneWorker) {
    ChildResult result = demo({"--test-threads", "1"});
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(result.err, "");
    expect_equals_file(masked(result.out), expected_dir + "/pretty_one_worker.txt");
}

TEST(DemoSuite, TerseReportWithOneWorker) {
    ChildResult result = demo({"--test-threads", "1", "-q"});
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(result.err, "");
    expect_equals_file(masked(result.out), expected_dir + "/terse_one_worker.txt");
}

TEST(DemoSuite, ShowOutputListsThePassingCasesOutput) {
    ChildResult result = demo({"--test-threads", "1", "--show-output", "print"});
    EXPECT_EQ(result.status, 101);
    expect_equals_file(masked(result.out), expected_dir + "/show_output.txt");
}

// With several workers a line is written whole when its case ends, in
// completion order, so only the set of lines is fixed.
TEST(DemoSuite, SeveralWorkersWriteWholeLines) {
    ChildResult result = demo({"--test-threads", "4", "panic_"});
    EXPECT_EQ(result.status, 101);
    std::vector<std::string> lines = lines_of(result.out);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[1], "running 5 tests");
    std::vector<std::string> case_lines(lines.begin() + 2, lines.begin() + 7);
    std::sort(case_lines.begin(), case_lines.end());
    EXPECT_EQ(case_lines, (std::vector<std::string>{
                              "test panic_expected - should panic ... ok",
                              "test panic_expected_but_passes - should panic ... FAILED",
                              "test panic_non_text_value - should panic ... FAILED",
                              "test panic_with_other_text - should panic ... FAILED",
                              "test panic_with_text - should panic ... ok",
                          }));
}

TEST(DemoSuite, BenchmarksAreMeasuredOnlyWithBench) {
    ChildResult result = demo({"--bench", "--test-threads", "1", "bench_sum"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(std::regex_search(
        result.out,
        std::regex(R"(\ntest bench_sum \.\.\. bench: +[0-9,]+\.\d\d ns/iter \(\+/- [0-9,]+\.\d\d\) = \d+ MB/s\n)")))
        << result.out;
    EXPECT_NE(result.out.find("0 passed; 0 failed; 0 ignored; 1 measured; 13 filtered out"), std::string::npos);

    ChildResult as_case = demo({"--test-threads", "1", "bench_sum"});
    EXPECT_EQ(as_case.status, 0);
    EXPECT_NE(as_case.out.find("\ntest bench_sum ... ok\n"), std::string::npos) << as_case.out;
}

TEST(DemoSuite, TerseShowsTheIgnoreMessageOfASingleIgnoredCase) {
    ChildResult result = demo({"-q", "--exact", "ignored_with_reason"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(mask_times(result.out),
              "\nrunning 1 test\ni\ntest result: ok. 0 passed; 0 failed; 1 ignored; 0 measured; 13 filtered out; "
              "finished in T.TTs\n\ntest: ignored_with_reason, ignore_message: needs a network\n\n");
}

// A stack the system cannot give a thread, also one too large to be rounded
// up to whole pages, is a temporary lack of resources: every case runs on the
// runner's own thread instead ("main" in its failure text), with the report
// otherwise unchanged.
TEST(DemoSuite, CasesRunOnTheMainThreadWhenTheirStackCannotBeHad) {
    ChildResult usual = demo({"--test-threads", "1"});
    ASSERT_EQ(usual.status, 101);
    const std::string on_main_thread = std::regex_replace(
        masked(usual.out), std::regex(R"(thread '[a-z_]+' \(TID\) panicked)"), "thread 'main' (TID) panicked");
    ASSERT_NE(on_main_thread, masked(usual.out));
    for (const char* size : {
             "18446744073709551615",  // 2^64 - 1
             "18446744073709547521",  // 2^64 - 4095: the smallest size that rounds past 2^64
             "18446744073709547520",  // 2^64 - 4096: the last whole page
             "18446744073709543424",  // 2^64 - 8192
             "9223372036854775808",   // 2^63
         }) {
        SCOPED_TRACE(size);
        ChildResult result = demo({"--test-threads", "1"}, {{"TEST_MIN_STACK", size}});
        EXPECT_EQ(result.status, 101);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(masked(result.out), on_main_thread);
    }
}

std::string marks(std::size_t count) { return std::string(count, '.'); }

TEST(TerseReport, LinesHoldEightySevenMarksEachEndedByTheProgressCount) {
    const std::string summary_tail = " 0 failed; 0 ignored; 0 measured; ";
    const struct {
        const char* prefix;
        std::string marks_part;
        std::string counts;
    } cases[] = {
        {"eighty_seven_", marks(87) + " 87/87\n", "87 passed;" + summary_tail + "265 filtered out"},
        {"eighty_six_", marks(86), "86 passed;" + summary_tail + "266 filtered out"},
        {"one_seventy_five_", marks(87) + " 87/175\n" + marks(87) + " 174/175\n" + marks(1),
         "175 passed;" + summary_tail + "177 filtered out"},
    };
    for (const auto& c : cases) {
        ChildResult result = run_child(MANY_CASES_SUITE, {"-q", "--test-threads", "1", c.prefix});
        EXPECT_EQ(result.status, 0);
        std::string count = std::to_string(std::count(c.marks_part.begin(), c.marks_part.end(), '.'));
        EXPECT_EQ(mask_times(result.out), "\nrunning " + count + " tests\n" + c.marks_part + "\ntest result: ok. " +
                                              c.counts + "; finished in T.TTs\n\n")
            << c.prefix;
    }
}

TEST(TerseReport, AFailureEndsTheLineOfMarksFirst) {
    ChildResult result = run_child(MANY_CASES_SUITE, {"-q", "--test-threads", "1", "fail_after_three_"});
    EXPECT_EQ(result.status, 101);
    expect_equals_file(masked(result.out), expected_dir + "/terse_failure_after_three.txt");
}

}  // namespace
}  // namespace runner::test_support
