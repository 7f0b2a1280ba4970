// How a run whose case failed ends: a thread the case left running that ends
// the process with status 0 while the summary is written cannot make the run
// pass, and a failed run ends through exit, so the suite's static objects are
// destroyed as after a run that passed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
const std::vector<std::string> one_worker = {"--test-threads", "1"};

constexpr int runs_per_way = 10;

std::string contents_of(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct EndingWay {
    const char* how;
    const char* expected_err;
};

// Every way, every time: 101, the report as far as the summary, and for exit
// and quick_exit the guard's line (no case runs by then). With the cases in
// the run's own process: in a worker process a thread a case left running
// ends with its worker, before the owner writes the summary.
TEST(Verdict, AThreadThatEndsTheProcessDuringTheSummaryCannotMakeAFailedRunPass) {
    const std::string guard_line = "error: the process was ended by exit or quick_exit during the run\n";
    const std::vector<EndingWay> ways = {
        {"exit", guard_line.c_str()},
        {"quick_exit", guard_line.c_str()},
        {"_exit", ""},
    };
    for (const EndingWay& way : ways) {
        for (int run = 0; run < runs_per_way; ++run) {
            SCOPED_TRACE(std::string(way.how) + ", run " + std::to_string(run));
            ChildResult result =
                run_child(VERDICT_SUITE, one_worker, {{"VERDICT_END_HOW", way.how}, {"TEST_IN_PROCESS", "1"}});
            EXPECT_EQ(result.status, 101);
            EXPECT_EQ(result.err, way.expected_err);
            expect_equals_file(mask_varying(result.out), expected_dir + "/verdict_ended_in_summary.txt");
        }
    }
}

// The static object's destructor runs at the end of a failed run: its file
// holds its whole text, after the whole report.
TEST(Verdict, AFailedRunDestroysTheStaticObjectsAsAPassingRunDoes) {
    TemporaryDirectory temp;
    const std::filesystem::path log = temp.path() / "suite.log";
    ChildResult result =
        run_child(VERDICT_SUITE, one_worker, {{"VERDICT_STATIC_LOG", log.string()}, {"TEST_IN_PROCESS", "1"}});
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(result.err, "");
    expect_equals_file(mask_varying(result.out), expected_dir + "/verdict_failed_run.txt");
    EXPECT_EQ(contents_of(log), "the suite's own log, written at its end\n");
}

// A static destructor that ends the process with 0 after a failed verdict
// (exit from inside exit is how a careless one does it) leaves 101.
TEST(Verdict, AStaticDestructorThatEndsTheProcessCannotMakeAFailedRunPass) {
    for (const char* how : {"exit", "quick_exit", "_exit"}) {
        SCOPED_TRACE(how);
        TemporaryDirectory temp;
        const std::filesystem::path log = temp.path() / "suite.log";
        ChildResult result =
            run_child(VERDICT_SUITE, one_worker,
                      {{"VERDICT_STATIC_LOG", log.string()}, {"VERDICT_STATIC_END", how}, {"TEST_IN_PROCESS", "1"}});
        EXPECT_EQ(result.status, 101);
        EXPECT_EQ(result.err, "");
        expect_equals_file(mask_varying(result.out), expected_dir + "/verdict_failed_run.txt");
        EXPECT_EQ(contents_of(log), "the suite's own log, written at its end\n");
    }
}

// A run that passes writes the log too, and ends with 0.
TEST(Verdict, APassingRunEndsWithSuccessAndItsStaticObjectsDestroyed) {
    TemporaryDirectory temp;
    const std::filesystem::path log = temp.path() / "suite.log";
    ChildResult result = run_child(VERDICT_SUITE, {"--exact", "passes"}, {{"VERDICT_STATIC_LOG", log.string()}});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(contents_of(log), "");
}

}  // namespace
}  // namespace runner::test_support
