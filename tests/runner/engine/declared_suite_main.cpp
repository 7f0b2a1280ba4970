// A suite declared only with the case macros, over two files (this one and
// declared_suite_more.cpp), so that listing and running it show the cases of
// both files in name order, each with the position where it is declared.

#include <string>
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

RUNNER_CASE(alpha_passes) { RUNNER_ASSERT_EQ(1 + 1, 2); }

RUNNER_CASE(delta_ignored, runner::ignore()) { RUNNER_FAIL("an ignored case must not run"); }

RUNNER_CASE(echo_ignored_with_reason, runner::ignore("needs a network")) {}

RUNNER_CASE(golf_should_panic_with_text, runner::should_panic("boom")) { RUNNER_FAIL("boom at last"); }

RUNNER_CASE(hotel_returns_status, runner::returns_status) { return 3; }

RUNNER_CASE(india_fails_its_assertion, runner::CaseKind::Integration) {
    std::string greeting = "hello";
    RUNNER_ASSERT(greeting.size() == 4);
}
