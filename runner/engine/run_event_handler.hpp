#pragma once

#include "runner/engine/reporter.hpp"
#include "runner/engine/run_event.hpp"
#include "runner/engine/run_state.hpp"

namespace runner::engine {

// The one place a run's reporter is called from: turns the driver's events
// into reporter calls and RunState updates, then finishes the run. Lives on
// the driver's thread for one run; the run log, when there is one, is part of
// `reporter`.
class RunEventHandler {
public:
    RunEventHandler(Reporter& reporter, RunState& state) : reporter_(reporter), state_(state) {}

    IoStatus handle(const RunEvent& event);

    // After the last event: stores `elapsed` and answers whether the run passed.
    Result<bool, IoError> finish(Duration elapsed);

private:
    Reporter& reporter_;
    RunState& state_;
};

}  // namespace runner::engine
