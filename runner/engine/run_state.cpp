/*
 * Folds one finished case's report into the run's totals: the type of its outcome picks which
 * counter goes up and which list, or metrics map, receives the entry. Both kinds of ordinary
 * failure share a list, while a passed time limit raises the same counter but goes to a list of
 * its own.
 */
#include "runner/engine/run_state.hpp"

#include <type_traits>
#include <variant>

namespace runner::engine {

void record_outcome(RunState& state, const CaseReport& report) {
    std::visit(
        [&](const auto& outcome) {
            using Outcome = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Outcome, Passed>) {
                ++state.passed;
                state.successes.push_back({report.descriptor, state.show_output ? report.output : std::string()});
            } else if constexpr (std::is_same_v<Outcome, Failed>) {
                ++state.failed;
                state.failures.push_back({report.descriptor, report.output});
            } else if constexpr (std::is_same_v<Outcome, FailedWithMessage>) {
                ++state.failed;
                // The message goes behind the captured output without a line feed of its own:
                // output "x\n" with message "m" is kept as "x\nnote: m".
                state.failures.push_back({report.descriptor, report.output + "note: " + outcome.message});
            } else if constexpr (std::is_same_v<Outcome, Ignored>) {
                ++state.ignored;
                state.ignored_cases.push_back(
                    {report.descriptor, report.output, ignore_reason(outcome, *report.descriptor)});
            } else if constexpr (std::is_same_v<Outcome, Measured>) {
                ++state.measured;
                state.bench_metrics[report.descriptor->name] = {outcome.samples.median, outcome.samples.spread()};
            } else if constexpr (std::is_same_v<Outcome, TimeLimitExceeded>) {
                ++state.failed;
                state.time_limit_failures.push_back({report.descriptor, report.output});
            }
        },
        report.outcome);
}

}  // namespace runner::engine
