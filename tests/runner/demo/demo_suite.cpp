// A suite with one case of every kind, to show how a suite is written on the
// runner and to give the runner's end-to-end tests known cases.
//
// Each case is declared with RUNNER_CASE (or RUNNER_BENCH) where its body is
// written, with its attributes beside its name; main hands the registered
// cases to run_suite with the command line. A case body fails only through
// the checks (RUNNER_ASSERT_EQ, RUNNER_ASSERT, RUNNER_FAIL, ...), by raising
// anything else, or by returning a failure message.
#include <iostream>
#include <numeric>
#include <thread>
#include <vector>
#include "runner/bench.hpp"
#include "runner/run_suite.hpp"
#include "runner/threads.hpp"

RUNNER_BENCH(bench_sum) {
    std::vector<std::uint64_t> numbers(1024, 3);
    bencher.set_bytes(numbers.size() * sizeof(std::uint64_t));
    bencher.iter([&] { return std::accumulate(numbers.begin(), numbers.end(), std::uint64_t{0}); });
}

RUNNER_CASE(fails_by_returning_message, runner::returns_message) { return "the entry returned a failure"; }

RUNNER_CASE(fails_with_assertion) { RUNNER_ASSERT_EQ(2 + 2, 5, "arithmetic still works"); }

RUNNER_CASE(ignored_plain, runner::ignore()) {}

RUNNER_CASE(ignored_with_reason, runner::ignore("needs a network")) {}

RUNNER_CASE(panic_expected, runner::should_panic()) { RUNNER_FAIL("attempt to divide by zero"); }

RUNNER_CASE(panic_expected_but_passes, runner::should_panic()) {}

RUNNER_CASE(panic_non_text_value, runner::should_panic("divide")) { throw 42; }

RUNNER_CASE(panic_with_other_text, runner::should_panic("overflow")) { RUNNER_FAIL("attempt to divide by zero"); }

RUNNER_CASE(panic_with_text, runner::should_panic("divide by zero")) { RUNNER_FAIL("attempt to divide by zero"); }

RUNNER_CASE(passes) {}

RUNNER_CASE(prints_and_fails) {
    std::cout << "some context before the failure\n";
    RUNNER_ASSERT(1 + 1 == 3);
}

RUNNER_CASE(prints_and_passes) {
    std::cout << "to standard output\n";
    std::cerr << "to standard error\n";
}

// Output of threads that a case starts through captured_thread stays with the case.
RUNNER_CASE(thread_prints) {
    std::thread helper = runner::captured_thread([] { std::cout << "hello from a helper thread\n"; });
    helper.join();
}
