// Failures whose stacks hold the runner's and the standard library's frames
// between the check and the case: a check in a helper reached through
// std::function, and one reached through std::invoke and a lambda. The
// short backtrace shows only the check's position and the suite's frames.

#include <functional>

#include "runner/runner.hpp"

static void check_positive(int value) { RUNNER_ASSERT_GT(value, 0, "a count is positive"); }

RUNNER_CASE(fails_in_a_helper_through_std_function) {
    std::function<void(int)> check = check_positive;
    check(-1);
    RUNNER_FAIL("not reached");
}

RUNNER_CASE(fails_in_a_lambda_through_std_invoke) {
    std::invoke([](int value) { RUNNER_ASSERT_EQ(value, 2); }, 1);
    RUNNER_FAIL("not reached");
}
