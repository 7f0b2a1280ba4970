/*
 * Writes the closing line of a run in three pieces, the lead-in, the coloured verdict and the
 * counts, stopping at the first write that fails and handing its status back to the caller.
 */
#include "runner/report/summary.hpp"

#include <string>

#include "runner/report/time_text.hpp"
#include "runner/report/colored_word.hpp"

namespace runner::report {

namespace {

// The summary line, unflushed.
IoStatus write_summary_line(ReportOutput& output, bool use_color, const engine::RunState& state) {
    if (auto status = output.write("\ntest result: "); !status) return status;
    // Only the failed count decides the verdict, so a run that passed nothing or ignored every
    // case still reads ok.
    auto colored = state.failed == 0 ? write_colored(output, use_color, "ok", color::green)
                                     : write_colored(output, use_color, "FAILED", color::red);
    if (!colored) return colored;

    std::string counts = ". " + std::to_string(state.passed) + " passed; " + std::to_string(state.failed) +
                         " failed; " + std::to_string(state.ignored) + " ignored; " +
                         std::to_string(state.measured) + " measured; " + std::to_string(state.filtered_out) +
                         " filtered out";
    // An elapsed time of 1.5 seconds adds "; finished in 1.50s".
    if (state.elapsed) counts += "; finished in " + run_time_text(*state.elapsed);
    counts += "\n\n";
    return output.write(counts);
}

}  // namespace

IoStatus write_summary(ReportOutput& output, bool use_color, const engine::RunState& state) {
    return flushed(output, write_summary_line(output, use_color, state));
}

}  // namespace runner::report
