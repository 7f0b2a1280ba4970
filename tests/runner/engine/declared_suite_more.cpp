// The second file of the declared suite (see declared_suite_main.cpp).

#include <cstdint>
#include <numeric>
#include <vector>
#include "runner/bench.hpp"
#include "runner/runner.hpp"

// No text is given to should_panic, so any failure makes this case pass.
RUNNER_CASE(bravo_should_panic, runner::should_panic(), runner::CaseKind::Integration) {
    RUNNER_FAIL("any failure will do");
}

RUNNER_BENCH(charlie_sums) {
    std::vector<std::uint64_t> numbers(64, 3);
    // The typed zero makes the sum run in 64 bits; a plain 0 would add up in int. Each pass yields
    // 64 * 3 = 192.
    bencher.iter([&] { return std::accumulate(numbers.begin(), numbers.end(), std::uint64_t{0}); });
}

RUNNER_CASE(foxtrot_returns_message, runner::returns_message) { return "the body returned a failure"; }

RUNNER_CASE(juliett_returns_zero, runner::returns_status) { return 0; }
