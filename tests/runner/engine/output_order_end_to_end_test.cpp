// Runs the output-order suite as a child process. Captured, every write of a
// case, from any of its threads and through any print facility, lands in its
// section in write order and nothing reaches the console. Uncaptured, each
// case's output stands between its own report lines, through a pipe and into
// a file alike.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace runner::test_support {
namespace {

const std::string expected_dir = std::string(EXPECTED_DIR) + "/output_order_";

// The suite is built as this test is; under ThreadSanitizer its runs keep
// their cases in one process.
const bool built_with_thread_sanitizer = ::dlsym(RTLD_DEFAULT, "__tsan_init") != nullptr;

// Every case but the one that ends the process.
const std::vector<std::string> ending_normally = {"prints_", "throws_"};

std::vector<std::string> with_filters(std::vector<std::string> options) {
    options.insert(options.end(), ending_normally.begin(), ending_normally.end());
    return options;
}

TEST(OutputOrder, CapturedWritesStayWithTheirCaseInWriteOrder) {
    ChildResult result = run_child(OUTPUT_ORDER_SUITE, with_filters({"--test-threads", "1", "--show-output"}));
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(result.err, "");
    expect_equals_file(mask_varying(result.out), expected_dir + "captured.txt");
}

TEST(OutputOrder, UncapturedWritesStandBetweenTheirCasesReportLines) {
    const std::vector<std::string> json = {"-Z", "unstable-options", "--format", "json"};
    const struct {
        const char* name;
        std::vector<std::string> format;
        bool into_file;
        const char* expected;
    } scenarios[] = {
        {"pretty through a pipe", {}, false, "uncaptured_pretty.txt"},
        {"pretty into a file", {}, true, "uncaptured_pretty.txt"},
        {"json through a pipe", json, false, "uncaptured_json.txt"},
        {"json into a file", json, true, "uncaptured_json.txt"},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        std::vector<std::string> options = scenario.format;
        options.insert(options.end(), {"--test-threads", "1", "--no-capture"});
        TemporaryDirectory directory;
        const std::string file = (directory.path() / "stdout").string();
        const EnvironmentChanges allow{{"TEST_ALLOW_UNSTABLE", "1"}};
        ChildResult result = scenario.into_file
                                 ? run_child_into_file(OUTPUT_ORDER_SUITE, with_filters(options), allow, file)
                                 : run_child(OUTPUT_ORDER_SUITE, with_filters(options), allow);
        EXPECT_EQ(result.status, 101);
        std::string out = scenario.into_file ? directory.read_file("stdout") : result.out;
        expect_equals_file(mask_exec_times(mask_varying(out)), expected_dir + scenario.expected);
        expect_equals_file(mask_thread_ids(result.err), expected_dir + "uncaptured.stderr.txt");
    }
}

// With the cases in the process the user started.
TEST(OutputOrder, ACaseThatEndsTheProcessLeavesItsCapturedOutputBeforeTheFatalText) {
    ChildResult result = run_child(OUTPUT_ORDER_SUITE, {"--test-threads", "1", "--exact", "terminates_after_printing"},
                                   {{"TEST_IN_PROCESS", "1"}});
    EXPECT_EQ(result.status, -1);  // ended by the abort signal
    EXPECT_EQ(result.out,
              "\nrunning 1 test\ntest terminates_after_printing ... printed before the end, also from a std::thread\n");
    EXPECT_EQ(result.err, "terminate called without an active exception\n");
}

// With the cases in a worker process: the case fails, its output so far
// before the text that says how its worker ended.
TEST(OutputOrder, ACaseThatEndsItsWorkerFailsWithItsCapturedOutputBeforeTheText) {
    if (built_with_thread_sanitizer)
        GTEST_SKIP() << "ThreadSanitizer builds run their cases in one process: there is no worker to end";
    ChildResult result = run_child(OUTPUT_ORDER_SUITE, {"--test-threads", "1", "--exact", "terminates_after_printing"});
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(mask_varying(result.out),
              "\nrunning 1 test\ntest terminates_after_printing ... FAILED\n\nfailures:\n\n"
              "---- terminates_after_printing stdout ----\nprinted before the end, also from a std::thread\n\n"
              "thread 'terminates_after_printing' (TID) panicked at tests/runner/engine/output_order_suite.cpp:1:4:\n"
              "the worker process running the test was ended by std::terminate\n\n\nfailures:\n"
              "    terminates_after_printing\n\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 3 "
              "filtered out; finished in T.TTs\n\n");
    EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace runner::test_support
