#include "runner/engine/run_events.hpp"

#include "runner/engine/run_log.hpp"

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

IoStatus RunEventHandler::handle(const RunEvent& event) {
    if (const auto* filtered = std::get_if<FilteredOut>(&event)) {
        state_.filtered_out = filtered->count;
        return {};
    }
    if (const auto* starting = std::get_if<RunStarting>(&event)) {
        state_.total = starting->count;
        return reporter_.run_start(starting->count, starting->shuffle_seed);
    }
    if (const auto* started = std::get_if<CaseStarting>(&event)) return reporter_.case_start(started->descriptor);
    if (const auto* running = std::get_if<CaseRunningLong>(&event)) return reporter_.case_timeout(running->descriptor);
    return finished(std::get<CaseFinished>(event).report);
}

IoStatus RunEventHandler::finished(const CaseReport& report) {
    if (log_file_ != nullptr) {
        if (IoStatus status = log_file_->write(run_log_line(report)); !status) return status;
    }
    if (IoStatus status = reporter_.case_result(report.descriptor, report.outcome, report.exec_time, report.output, state_);
        !status)
        return status;
    record_outcome(state_, report);
    return {};
}

}  // namespace runner::engine
