// Not part of any target: the case-declaration tests compile this file on its
// own, without the project's warning flags, and expect the variant picked by
// one macro to fail on the body that can end without returning its value.

#include <optional>
#include <string>

#include "runner/runner.hpp"

bool ready();

#if defined(STATUS_MISSING)
RUNNER_CASE(status_on_one_path_only, runner::returns_status) {
    if (ready()) return 0;
}
#elif defined(MESSAGE_MISSING)
RUNNER_CASE(message_on_one_path_only, runner::returns_message) {
    if (!ready()) return "not ready";
}
#elif defined(SECOND_CASE_MISSING)
// The first case is sound; the second, further down, still fails.
RUNNER_CASE(sound_first, runner::returns_status) { return ready() ? 0 : 1; }

RUNNER_CASE(status_missing_second, runner::CaseKind::Integration, runner::returns_status) {
    while (!ready()) {
    }
}
#else
// Every path returns: builds.
RUNNER_CASE(status_on_every_path, runner::returns_status) {
    if (ready()) return 0;
    return 2;
}
RUNNER_CASE(message_on_every_path, runner::returns_message) {
    if (!ready()) return "not ready";
    return std::nullopt;
}
RUNNER_CASE(plain_body) {}
#endif
