#include "runner/engine/run_state.hpp"

#include <type_traits>
#include <variant>

namespace runner::engine {

void record_outcome(RunState& state, const CaseReport& report) {
    CaseWithOutput entry{report.descriptor, report.output};
    std::visit(
        [&](const auto& outcome) {
            using Outcome = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Outcome, Passed>) {
                ++state.passed;
                state.successes.push_back(std::move(entry));
            } else if constexpr (std::is_same_v<Outcome, Failed>) {
                ++state.failed;
                state.failures.push_back(std::move(entry));
            } else if constexpr (std::is_same_v<Outcome, FailedWithMessage>) {
                ++state.failed;
                entry.output += "note: " + outcome.message;
                state.failures.push_back(std::move(entry));
            } else if constexpr (std::is_same_v<Outcome, Ignored>) {
                ++state.ignored;
                state.ignored_cases.push_back(std::move(entry));
            } else if constexpr (std::is_same_v<Outcome, Measured>) {
                ++state.measured;
                state.bench_metrics[report.descriptor.name] = {outcome.samples.median, outcome.samples.spread()};
            } else if constexpr (std::is_same_v<Outcome, TimeLimitExceeded>) {
                ++state.failed;
                state.time_limit_failures.push_back(std::move(entry));
            }
        },
        report.outcome);
}

}  // namespace runner::engine
