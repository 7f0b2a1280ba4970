#pragma once

#include <string_view>

#include "runner/report/report_output.hpp"

namespace runner::report {

// Writes `text` and flushes at once, so that a partial line such as the label
// of a running case is visible before the case ends.
IoStatus write_flushed(ReportOutput& output, std::string_view text);

// Writes `word` in `colour` when colour is on and the output is a Terminal,
// plainly otherwise, without flushing: the word usually belongs to a longer
// line, which goes out in one piece when its operation ends (see flushed).
// When switching the colour fails the word is not written; any error ends
// the call.
IoStatus write_colored(ReportOutput& output, bool use_color, std::string_view word, unsigned color);

// Ends a reporter operation that wrote in several steps: flushes once, so
// that its line reaches standard output in one write and a partial line
// (the label of a running case) is visible before the operation returns.
// After a failed step, what the steps before it wrote is flushed all the
// same and the step's error is the answer.
IoStatus flushed(ReportOutput& output, IoStatus status);

}  // namespace runner::report
