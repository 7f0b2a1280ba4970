// Not part of any target: the case-declaration tests compile this file on its
// own and expect the variant picked by one macro to fail with a first error
// that says what was meant.

#if defined(MESSAGE_WITHOUT_OPTIONAL)
// A body that returns a message returns a std::optional<std::string>, and
// nothing here includes <optional>: runner.hpp leaves it out.
#include "runner/runner.hpp"

RUNNER_CASE(returns_a_message, runner::returns_message) { return "not ready"; }
#else

#include <optional>
#include <string>
#include <vector>

#include "runner/bench.hpp"
#include "runner/runner.hpp"

struct Settings {
    int retries;
};

#if defined(IGNORE_WITHOUT_CALL)
RUNNER_CASE(ignored_without_call, runner::ignore) {}
#elif defined(SHOULD_PANIC_WITHOUT_CALL)
RUNNER_CASE(panics_without_call, runner::CaseKind::Integration, runner::should_panic) {}
#elif defined(SUITE_WITHOUT_CALL)
RUNNER_CASE(in_a_suite_without_call, runner::suite) {}
#elif defined(TEXT)
RUNNER_CASE(with_a_text, "needs a network") {}
#elif defined(STRING)
RUNNER_CASE(with_a_string, std::string("needs a network")) {}
#elif defined(UNKNOWN_TYPE)
RUNNER_CASE(with_settings, Settings{3}) {}
#elif defined(TABLE_TEXT)
static const std::vector<runner::TableRow<int> > numbers = {RUNNER_ROW("one", 1)};
RUNNER_TABLE_CASE(numbered, numbers, "flaky") {}
#elif defined(BENCH_TEXT)
RUNNER_BENCH(timed, "slow") {}
#else
// Every attribute written as meant: builds.
static const std::vector<runner::TableRow<int> > numbers = {RUNNER_ROW("one", 1)};
RUNNER_TABLE_CASE(numbered, numbers, runner::ignore("flaky")) {}
RUNNER_CASE(ignored, runner::ignore()) {}
RUNNER_CASE(ignored_with_reason, runner::ignore("needs a network")) {}
RUNNER_CASE(panics, runner::should_panic()) { RUNNER_FAIL("boom"); }
RUNNER_CASE(panics_with_text, runner::CaseKind::Integration, runner::should_panic("boom")) { RUNNER_FAIL("boom"); }
RUNNER_CASE(returns_zero, runner::returns_status, runner::ignore()) { return 0; }
RUNNER_CASE(returns_nothing, runner::returns_message) { return std::nullopt; }
RUNNER_BENCH(timed) {}
RUNNER_CASE(in_a_suite, runner::suite("parser"), runner::ignore()) {}
RUNNER_TABLE_CASE(numbered_in_a_suite, numbers, runner::suite("parser")) {}
#endif
#endif
