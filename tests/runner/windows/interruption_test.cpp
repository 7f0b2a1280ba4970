// The console event handler that watch_interruptions installs, run in a
// child process: the clean-up runs once, and the process ends with the
// interruption's status.

#include <gtest/gtest.h>

#include <string>

#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

struct InterruptionCase {
    const char* mode;
    int status;
    std::string err;
};

TEST(ConsoleInterruption, RunsTheCleanUpOnceThenEndsWithTheSignalStatus) {
    const InterruptionCase cases[] = {
        {"ctrl-c", 130, "clean-up started\nclean-up finished\n"},
        {"break", 130, "clean-up started\nclean-up finished\n"},
        {"close", 129, "clean-up started\nclean-up finished\n"},
        {"shutdown", 143, "clean-up started\nclean-up finished\n"},
        // A second request while cleaning up ends the process at once.
        {"twice", 130, "clean-up started\n"},
        // Events that do not ask to stop, and a process that does not watch, go on.
        {"other", 0, "left to the next handler\n"},
        {"unwatched", 0, "left to the next handler\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ChildResult result = run_child(INTERRUPTION_PROBE, {c.mode});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
    }
}

}  // namespace
}  // namespace runner::test_support
