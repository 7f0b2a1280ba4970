// Failures that another test library reports: recorded into the running
// case, raised there when fatal, and recorded from the threads the case
// started.

#include "runner/engine/external_failure.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runner/engine/failure.hpp"
#include "runner/engine/recorded_failures.hpp"

namespace runner::engine {
namespace {

const std::string case_location = "tests/mock_suite.cpp:12:1";

TEST(ExternalFailure, RecordedIntoTheRunningCaseWithoutTheLineFeedsAroundIt) {
    testing::internal::CaptureStderr();
    std::vector<std::string> recorded;
    {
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
    EXPECT_NE(written.find(") panicked at mock_suite.cpp:30:\nValue of: x\n"), std::string::npos) << written;
}

TEST(ExternalFailure, AFatalOneRaisesOnTheCasesThread) {
    testing::internal::CaptureStderr();
    RecordedFailures failures(case_location);
    try {
        (void)report_external_failure({.message = "Expected equality", .file = "a.cpp", .line = 3, .fatal = true});
        ADD_FAILURE() << "a fatal failure returned";
    } catch (const CaseFailure& failure) {
        EXPECT_EQ(failure.message, "Expected equality");
    }
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(failures.messages(), std::vector<std::string>{});
}

TEST(ExternalFailure, OutsideAnyCaseOnlyItsTextIsWritten) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(report_external_failure({.message = "Unexpected call.", .file = "", .line = 0}));
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find(") panicked at (unknown position):\nUnexpected call.\n"), std::string::npos) << written;
}

TEST(ExternalFailure, ThreadsTheCaseStartedRecordIntoItUntilItEnds) {
    pass_case_to_new_threads();
    testing::internal::CaptureStderr();
    std::vector<std::string> recorded;
    bool fatal_returned = false;
    {
        RecordedFailures failures(case_location);
        std::thread([&] {
            EXPECT_TRUE(report_external_failure({.message = "from the thread", .file = "", .line = 0}));
            // A thread of its own still belongs to the case; a fatal failure
            // there is recorded, as raising it would end the process.
            std::thread([&] {
                EXPECT_TRUE(report_external_failure({.message = "from its thread", .file = "", .line = 0}));
                fatal_returned = report_external_failure({.message = "fatal", .file = "", .line = 0, .fatal = true});
            }).join();
        }).join();
        // A thread that reports only once the case has taken its failures, as
        // the case runner does at the case's end.
        std::promise<void> case_ended;
        std::packaged_task<bool()> report_late([ended = case_ended.get_future()] {
            ended.wait();
            return report_external_failure({.message = "after the case", .file = "", .line = 0});
        });
        std::future<bool> late = report_late.get_future();
        std::thread outlives_the_case(std::move(report_late));
        recorded = failures.finish();
        case_ended.set_value();
        outlives_the_case.join();
        EXPECT_FALSE(late.get()) << "a failure after its case ended reached it";
        EXPECT_EQ(failures.messages(), std::vector<std::string>{});
    }
    (void)testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fatal_returned);
    EXPECT_EQ(recorded, (std::vector<std::string>{"from the thread", "from its thread", "fatal"}));
}

}  // namespace
}  // namespace runner::engine
