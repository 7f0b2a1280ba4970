// Failures that another test library reports: recorded into the running
// case, raised there when fatal, and recorded from the threads the case
// started as their failed checks are.

#include "runner/engine/external_failure.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runner/engine/failure.hpp"
#include "runner/engine/recorded_failures.hpp"
#include "runner/engine/started_threads.hpp"

namespace runner::engine {
namespace {

// Handed to the failure recorders below as the position of the case; a failure that names no file
// is expected to be written at it.
const std::string case_location = "tests/mock_suite.cpp:12:1";

TEST(ExternalFailure, RecordedIntoTheRunningCaseWithoutTheLineFeedsAroundIt) {
    testing::internal::CaptureStderr();
    std::vector<std::string> recorded;
    {
        // The recorder lives only in this block, so its messages are copied out before it ends and
        // compared afterwards.
        RecordedFailures failures(case_location);
        EXPECT_TRUE(report_external_failure({.message = "\nUnexpected call.\n", .file = "", .line = 0}));
        EXPECT_TRUE(report_external_failure({.message = "Value of: x\n", .file = "mock_suite.cpp", .line = 30}));
        recorded = failures.messages();
    }
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(recorded, (std::vector<std::string>{"Unexpected call.", "Value of: x"}));
    // Without a position of its own a failure is shown at the case's.
    EXPECT_NE(written.find(") panicked at tests/mock_suite.cpp:12:1:\nUnexpected call.\n"), std::string::npos)
        << written;
    // A failure that names its file is shown with file and line alone, as it brings no column. The
    // line feed at the end of its message is not doubled in the output.
    EXPECT_NE(written.find(") panicked at mock_suite.cpp:30:\nValue of: x\n"), std::string::npos) << written;
}

TEST(ExternalFailure, AFatalOneRaisesOnTheCasesThread) {
    testing::internal::CaptureStderr();
    RecordedFailures failures(case_location);
    // On the case's own thread a fatal failure must not return to the library that reported it. It
    // leaves as a CaseFailure that carries the text.
    try {
        (void)report_external_failure({.message = "Expected equality", .file = "a.cpp", .line = 3, .fatal = true});
        ADD_FAILURE() << "a fatal failure returned";
    } catch (const CaseFailure& failure) {
        EXPECT_EQ(failure.message, "Expected equality");
    }
    (void)testing::internal::GetCapturedStderr();
    // The raised failure is not recorded as well; otherwise the same text would be held twice,
    // once here and once in the exception.
    EXPECT_EQ(failures.messages(), std::vector<std::string>{});
}

TEST(ExternalFailure, OutsideAnyCaseOnlyItsTextIsWritten) {
    testing::internal::CaptureStderr();
    // The false result tells the caller that no case took the failure, so the written text is its
    // only trace.
    EXPECT_FALSE(report_external_failure({.message = "Unexpected call.", .file = "", .line = 0}));
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find(") panicked at (unknown position):\nUnexpected call.\n"), std::string::npos) << written;
}

TEST(ExternalFailure, ThreadsTheCaseStartedRecordIntoItAtTheCasesPosition) {
    testing::internal::CaptureStderr();
    // Failures from started threads are collected here, apart from those of the case's own thread,
    // and read with settle once the threads have been joined.
    auto thread_failures = std::make_shared<StartedThreadFailures>("mocks::on_threads", case_location);
    bool fatal_returned = false;
    bool on_the_case_thread = true;
    {
        RecordedFailures failures(case_location);
        // Must exist before the threads are started: it is what ties them to the case. It is
        // declared after the recorder and so is destroyed before it.
        CaseThreadLink link(thread_failures);
        std::thread([&] {
            EXPECT_TRUE(report_external_failure({.message = "from the thread\n", .file = "", .line = 0}));
            // A thread of its own still belongs to the case; a fatal failure
            // there is recorded, and the reporting library returns.
            std::thread([&] {
                EXPECT_TRUE(report_external_failure({.message = "from its thread", .file = "b.cpp", .line = 8}));
                // Returns true where the case's own thread would have raised. An exception that
                // leaves the function of a std::thread ends the whole process, so here the failure
                // can only be recorded.
                fatal_returned = report_external_failure({.message = "fatal", .file = "", .line = 0, .fatal = true});
            }).join();
        }).join();
        // The thread that runs the case does not count as one that the case started, even while
        // the link is in place.
        on_the_case_thread = case_of_started_thread() == nullptr;
        EXPECT_EQ(failures.messages(), std::vector<std::string>{}) << "a started thread's failure took the case's";
    }
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fatal_returned);
    EXPECT_TRUE(on_the_case_thread);
    // The order is fixed because the outer thread records its failure before it starts the inner
    // one, which records its two in turn, and both are joined.
    EXPECT_EQ(thread_failures->settle(), (std::vector<std::string>{"from the thread", "from its thread", "fatal"}));
    EXPECT_NE(written.find(") panicked at tests/mock_suite.cpp:12:1:\nfrom the thread\n"), std::string::npos)
        << written;
    EXPECT_NE(written.find(") panicked at b.cpp:8:\nfrom its thread\n"), std::string::npos) << written;
}

TEST(ExternalFailure, AThreadStartedOutsideAnyCaseBelongsToNone) {
    testing::internal::CaptureStderr();
    // Starts as true, so the false expected below can only come from the call on the thread. No
    // link exists in this test, so the thread has no case to record into.
    bool recorded = true;
    std::thread([&] { recorded = report_external_failure({.message = "no case", .file = "", .line = 0}); }).join();
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(recorded);
    EXPECT_NE(written.find(") panicked at (unknown position):\nno case\n"), std::string::npos) << written;
}

}  // namespace
}  // namespace runner::engine
