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
    expect_equals_file(mask_varying(result.out), expected_dir + "/pretty_one_worker.txt");
}

TEST(DemoSuite, TerseReportWithOneWorker) {
    ChildResult result = demo({"--test-threads", "1", "-q"});
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(result.err, "");
    expect_equals_file(mask_varying(result.out), expected_dir + "/terse_one_worker.txt");
}

TEST(DemoSuite, ShowOutputListsThePassingCasesOutput) {
    ChildResult result = demo({"--test-threads", "1", "--show-output", "print"});
    EXPECT_EQ(result.status, 101);
    expect_equals_file(mask_varying(result.out), expected_dir + "/show_output.txt");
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
        mask_varying(usual.out), std::regex(R"(thread '[a-z_]+' \(TID\) panicked)"), "thread 'main' (TID) panicked");
    ASSERT_NE(on_main_thread, mask_varying(usual.out));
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
        EXPECT_EQ(mask_varying(result.out), on_main_thread);
    }
}

TEST(DemoSuite, UnwritableStandardOutputIsAnIoError) {
    ChildResult result = run_child_into_file(DEMO_SUITE, {"--exact", "passes"}, {}, "/dev/full");
    EXPECT_EQ(result.status, 101);
    EXPECT_TRUE(result.err.starts_with("error: io error when listing tests: ")) << result.err;
    EXPECT_NE(result.err.find("StorageFull"), std::string::npos) << result.err;
}

// The 1-based number of the only line of the demo suite's source that holds `snippet`.
std::string demo_source_line(const std::string& snippet) {
    std::ifstream in(DEMO_SOURCE);
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);)
        if (++number, line.find(snippet) != std::string::npos) return std::to_string(number);
    ADD_FAILURE() << snippet << " is not in " << DEMO_SOURCE;
    return "";
}

// "line:column" (1-based) of the first line of `source` that holds `snippet`.
std::string source_position(const char* source, const std::string& snippet) {
    std::ifstream in(source);
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::size_t column = line.find(snippet);
        if (column != std::string::npos) return std::to_string(number) + ":" + std::to_string(column + 1);
    }
    ADD_FAILURE() << snippet << " is not in " << source;
    return "";
}

// A backtrace names the case's function with the file and line of the
// failing check; the short form leaves out the failure machinery above the
// check and the runner's frames below its call into the case.
TEST(DemoSuite, BacktracesNameTheCasesFunctionAndTheCheckedLine) {
    const std::string case_frame = ": fails_with_assertion()\n             at " + std::string(DEMO_SOURCE) + ":" +
                                   demo_source_line("RUNNER_ASSERT_EQ(2 + 2, 5") + "\n";
    const std::string machinery[] = {"runner::engine::raise_failure(", "runner::engine::write_failure_text(",
                                     "runner::engine::run_case("};
    const struct {
        const char* setting;
        bool shows_machinery;
    } rows[] = {{"1", false}, {"full", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.setting);
        ChildResult result = demo({"--exact", "fails_with_assertion"}, {{"TEST_BACKTRACE", row.setting}});
        EXPECT_EQ(result.status, 101);
        EXPECT_NE(result.out.find("stack backtrace:\n"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find(case_frame), std::string::npos) << result.out;
        for (const std::string& function : machinery)
            EXPECT_EQ(result.out.find(": " + function) != std::string::npos, row.shows_machinery) << function << " in\n"
                                                                                                  << result.out;
    }
    // The short form's first entry is the check's position, the case's frame right after it.
    ChildResult result = demo({"--exact", "fails_with_assertion"}, {{"TEST_BACKTRACE", "1"}});
    EXPECT_NE(result.out.find("stack backtrace:\n   0: the failing check\n             at "
                              "tests/runner/demo/demo_suite.cpp:" +
                              source_position(DEMO_SOURCE, "RUNNER_ASSERT_EQ(2 + 2, 5") + "\n   1" + case_frame),
              std::string::npos)
        << result.out;
}

std::string backtrace_source_position(const std::string& snippet) { return source_position(BACKTRACE_SOURCE, snippet); }

// Between a check and its case lie the runner's frames and the standard
// library's (std::function, std::invoke): the short form leaves every one of
// them out, names the check's position first and keeps the suite's frames.
TEST(BacktraceSuite, TheShortFormShowsTheCheckAndTheSuitesFramesOnly) {
    const std::string file = "tests/runner/demo/backtrace_suite.cpp:";
    const struct {
        const char* case_name;
        std::string check;
        std::vector<std::string> suite_frames;  // innermost first
    } rows[] = {
        {"fails_in_a_helper_through_std_function",
         backtrace_source_position("RUNNER_ASSERT_GT"),
         {"check_positive(int)", "fails_in_a_helper_through_std_function()"}},
        {"fails_in_a_lambda_through_std_invoke",
         backtrace_source_position("RUNNER_ASSERT_EQ"),
         {"fails_in_a_lambda_through_std_invoke()::<lambda>::operator()(int) const",
          "fails_in_a_lambda_through_std_invoke()"}},
    };
    // A lambda's name is the compiler's own: {lambda(int)#1} under GCC, $_0 under Clang.
    const std::regex lambda_name(R"(\{lambda\([^)]*\)#[0-9]+\}|\$_[0-9]+)");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.case_name);
        ChildResult result = run_child(BACKTRACE_SUITE, {"--exact", row.case_name}, {{"TEST_BACKTRACE", "1"}});
        EXPECT_EQ(result.status, 101);
        std::size_t start = result.out.find("stack backtrace:\n");
        std::size_t end = result.out.find("note: Some details are omitted", start);
        ASSERT_NE(end, std::string::npos) << result.out;
        std::vector<std::string> entries;
        for (const std::string& line : lines_of(result.out.substr(start, end - start)))
            if (line.size() > 6 && line.compare(4, 2, ": ") == 0)
                entries.push_back(std::regex_replace(line.substr(6), lambda_name, "<lambda>"));
        std::vector<std::string> expected = {"the failing check"};
        expected.insert(expected.end(), row.suite_frames.begin(), row.suite_frames.end());
        EXPECT_EQ(entries, expected) << result.out;
        EXPECT_NE(result.out.find("   0: the failing check\n             at " + file + row.check + "\n"),
                  std::string::npos)
            << result.out;
    }
    // The full form still shows the machinery the short one leaves out.
    ChildResult full =
        run_child(BACKTRACE_SUITE, {"--exact", "fails_in_a_helper_through_std_function"}, {{"TEST_BACKTRACE", "full"}});
    for (const char* function :
         {": std::function<void (int)>::operator()(int) const", ": runner::engine::raise_failure("})
        EXPECT_NE(full.out.find(function), std::string::npos) << function << " in\n" << full.out;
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
    expect_equals_file(mask_varying(result.out), expected_dir + "/terse_failure_after_three.txt");
}

}  // namespace
}  // namespace runner::test_support
