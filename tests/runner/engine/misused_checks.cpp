// Not part of any target: compiled on its own, once per macro below, each a
// misuse of a check that must not build and whose first error says what was
// meant; with no macro, the sound uses must build cleanly.

#include <string>

#include "runner/runner.hpp"

void check() {
    int count = 3;
#if defined(CAPTURE_TEMPORARY)
    RUNNER_CAPTURE(count + 1);
#elif defined(MESSAGE_NOT_TEXT)
    RUNNER_ASSERT(count == 3, count);
#elif defined(THREE_ARGUMENTS)
    RUNNER_ASSERT(count == 3, "a message", "another");
#else
    const std::string message = "a message";
    RUNNER_CAPTURE(count);
    RUNNER_ASSERT(count == 3, message);
    RUNNER_ASSERT(count == 3, std::string("a message"));
    RUNNER_CHECK(count > 1, "a message");
#endif
}
