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
#else
// On one line, however long, with the body on the lines that follow: builds.
RUNNER_CASE(on_one_line, runner::CaseKind::Integration, runner::ignore("a reason long enough to be wrapped")) {
    RUNNER_ASSERT_EQ(1 + 1, 2);
}
RUNNER_BENCH(bench_on_one_line) {}
#endif
