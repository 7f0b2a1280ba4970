/*
 * Wraps a ReportOutput in small write steps, each of which stops at its first error and hands that
 * error to the caller.
 */
#include "runner/report/colored_word.hpp"

namespace runner::report {

IoStatus write_flushed(ReportOutput& output, std::string_view text) {
    if (auto written = output.write(text); !written) return written;
    return output.flush();
}

IoStatus write_colored(ReportOutput& output, bool use_color, std::string_view word, unsigned color) {
    if (!use_color || !output.is_terminal()) return output.write(word);
    if (auto switched = output.set_foreground(color); !switched) return Err{switched.error()};
    if (auto written = output.write(word); !written) return written;
    if (auto reset = output.reset(); !reset) return Err{reset.error()};
    return {};
}

IoStatus flushed(ReportOutput& output, IoStatus status) {
    // The flush comes before the status check; when both failed, the step's error is returned and
    // the flush error dropped.
    IoStatus flush = output.flush();
    if (!status) return status;
    return flush;
}

}  // namespace runner::report
