#include "runner/engine/run_event_handler.hpp"

namespace runner::engine {

IoStatus RunEventHandler::handle(const RunEvent& event) {
    if (const auto* filtered = std::get_if<FilteredOut>(&event)) {
        state_.filtered_out = filtered->count;
        return {};
    }
    if (const auto* starting = std::get_if<RunStarting>(&event)) {
        state_.total = starting->count;
        // Usually most cases pass. Room for all of them at once, instead of a
        // list that grows by copies whose freed space stays with the process.
        state_.successes.reserve(starting->count);
        return reporter_.run_start(starting->count, starting->shuffle_seed);
    }
    if (const auto* started = std::get_if<CaseStarting>(&event)) return reporter_.case_start(*started->descriptor);
    if (const auto* running = std::get_if<CaseRunningLong>(&event)) return reporter_.case_timeout(*running->descriptor);
    const CaseReport& report = std::get<CaseFinished>(event).report;
    if (IoStatus status = reporter_.case_result(report, state_); !status) return status;
    record_outcome(state_, report);
    return {};
}

Result<bool, IoError> RunEventHandler::finish(Duration elapsed) {
    state_.elapsed = elapsed;
    return reporter_.run_finish(state_);
}

}  // namespace runner::engine
