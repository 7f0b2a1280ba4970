#pragma once

#include "runner/engine/run_state.hpp"
#include "runner/report/report_output.hpp"

namespace runner::report {

// The closing "test result: " line of a run, with the counts and, when it is
// known, the run's duration, followed by an empty line.
IoStatus write_summary(ReportOutput& output, bool use_color, const engine::RunState& state);

}  // namespace runner::report
