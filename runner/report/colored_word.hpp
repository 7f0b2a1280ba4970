#pragma once

#include <string_view>

#include "runner/report/report_output.hpp"

namespace runner::report {

// Writes `text` and flushes at once, so that a partial line such as the label
// of a running case is visible before the case ends.
IoStatus write_flushed(ReportOutput& output, std::string_view text);

// Writes `word` in `colour` when colour is on and the output is a Terminal,
// plainly otherwise, and flushes. When switching the colour fails the word is
// not written; any error ends the call.
IoStatus write_colored(ReportOutput& output, bool use_color, std::string_view word, unsigned color);

}  // namespace runner::report
