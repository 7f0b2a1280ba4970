// Linked into a suite, makes every failure that GoogleMock and GoogleTest's
// checks report (an unmet or unexpected call, a failed EXPECT_THAT or
// EXPECT_*) a failure of the case in which it happens. Nothing needs calling:
// the registration below runs before main.

#include <gtest/gtest.h>

#include <string>

#include "runner/engine/external_failure.hpp"

namespace runner::gmock {
namespace {

// Receives every result that GoogleTest reports, from any thread, one at a
// time (GoogleTest holds its own lock around the call).
class CaseFailureListener : public testing::EmptyTestEventListener {
public:
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed()) return;
        const int line = result.line_number();
        (void)engine::report_external_failure(engine::ExternalFailure{
            .message = result.message(),
            .file = result.file_name() != nullptr ? result.file_name() : "",
            .line = line > 0 ? static_cast<unsigned long>(line) : 0,
            .fatal = result.fatally_failed(),
        });
    }
};

// GoogleTest's own printer would print each failure a second time, as
// "file:line: Failure" on standard output; the failure text replaces it.
// GoogleTest takes its listeners during static initialisation as readily as
// its own test registrations do, so this needs nothing set up before it.
// InitGoogleMock is not called: it only reads GoogleTest's and GoogleMock's
// flags from a command line that is the runner's, not theirs.
struct Registration {
    Registration() {
        testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_result_printer());
        listeners.Append(new CaseFailureListener);
        // GoogleTest makes the object that takes its stack traces when the
        // first failure is reported, without a lock: failures that cases on
        // several workers report at once would each make one, and all but
        // one would be lost. Made here, before any case runs.
        (void)testing::internal::GetCurrentOsStackTraceExceptTop(testing::UnitTest::GetInstance(), 0);
    }
};

const Registration registration;

}  // namespace
}  // namespace runner::gmock

// The linker keeps this file's object, and so the registration, because
// runner::gmock asks for this symbol on every link line that names the
// library (-u), although no code of the suite refers to it.
extern "C" const int runner_gmock_case_failures = 1;
