#pragma once

#include <string_view>
#include <vector>

#include "runner/engine/run_state.hpp"
#include "runner/report/report_output.hpp"

namespace runner::report {

// Writes one list of finished cases under `title` ("successes", "failures"
// or "failures (time limit exceeded)"): the captured output of every case
// that has some, in list order, then every case's name in byte order. Output
// that is not valid UTF-8 is shown with U+FFFD in place of each bad sequence.
IoStatus results_section(ReportOutput& output, const std::vector<engine::CaseWithOutput>& cases,
                         std::string_view title);

}  // namespace runner::report
