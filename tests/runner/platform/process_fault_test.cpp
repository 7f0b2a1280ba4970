// A child whose registration for the clean-up fails to allocate is ended and
// collected at once: no process is left that nobody would end.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <new>

#include "runner/platform/process.hpp"
#include "tests/runner/platform/failing_allocation.hpp"

namespace {

using runner::platform::Child;
using runner::platform::Command;

// Every allocation of a start failing in turn. A child made before the
// failure must be gone with it; one that started is ended by its owner.
TEST(ProcessUnderFailedAllocation, AChildWhoseRegistrationFailsIsEndedAndCollected) {
    const Command command{.program = "sleep", .arguments = {"30"}, .environment = {}};
    // Once first, so that what is made once (the program's path, say) does
    // not shift which allocation each round fails.
    ASSERT_TRUE(Child::spawn(command));
    int failed = 0;
    int started = 0;
    for (int allowed = 0; allowed < 400 && started < 3; ++allowed) {
        try {
            fail_allocation_after(allowed);
            auto child = Child::spawn(command);
            fail_allocation_after(-1);
            if (child) ++started;
        } catch (const std::bad_alloc&) {
            fail_allocation_after(-1);
            ++failed;
        }
        // No child of this process is left, running or unreaped.
        errno = 0;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "after " << allowed << " allocations";
        EXPECT_EQ(errno, ECHILD) << "after " << allowed << " allocations";
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(started, 0);
}

}  // namespace
