// Not part of any target: the case-declaration tests compile this file on its
// own. Under Clang a declaration whose parentheses span lines must not build
// (the line recorded could be another than the name's); one on a single line
// builds under every compiler.

#include "runner/bench.hpp"
#include "runner/runner.hpp"

#if defined(WRAPPED_NAME)
RUNNER_CASE(
    name_on_the_next_line) {}
#elif defined(WRAPPED_ATTRIBUTES)
RUNNER_CASE(attributes_on_the_next_line,
            runner::CaseKind::Integration) {}
#elif defined(WRAPPED_BENCH)
RUNNER_BENCH(
    bench_name_on_the_next_line) {}
#elif defined(WRAPPED_TEMPLATE)
RUNNER_TEMPLATE_CASE(types_on_the_next_line, T,
                     int, long) {}
#elif defined(WRAPPED_FIXTURE)
struct Empty {};
RUNNER_FIXTURE_CASE(Empty,
                    fixture_name_on_the_next_line) {}
#else
// On one line, however long, with the body on the lines that follow: builds.
RUNNER_CASE(on_one_line, runner::CaseKind::Integration, runner::ignore("a reason long enough to be wrapped")) {
    RUNNER_ASSERT_EQ(1 + 1, 2);
}
RUNNER_BENCH(bench_on_one_line) {}
RUNNER_TEMPLATE_CASE(template_on_one_line, T, int, long) { RUNNER_ASSERT_EQ(T(1) + T(1), T(2)); }
struct Empty {};
RUNNER_FIXTURE_CASE(Empty, fixture_on_one_line, runner::CaseKind::Integration) {}
#endif
