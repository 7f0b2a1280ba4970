#pragma once

#include <optional>

#include "runner/engine/reporter.hpp"
#include "runner/engine/run_event.hpp"
#include "runner/engine/run_state.hpp"
#include "runner/platform/output_file.hpp"

namespace runner::engine {

// Turns the driver's events into reporter calls, run log lines and RunState
// updates. Lives on the driver's thread for one run.
class RunEventHandler {
public:
    RunEventHandler(Reporter& reporter, RunState& state, platform::OutputFile* log_file)
        : reporter_(reporter), state_(state), log_file_(log_file) {}

    IoStatus handle(const RunEvent& event);

private:
    IoStatus finished(const CaseReport& report);

    Reporter& reporter_;
    RunState& state_;
    platform::OutputFile* log_file_;
};

// Adds a finished case to the counters and lists of `state`.
void record_outcome(RunState& state, const CaseReport& report);

}  // namespace runner::engine
