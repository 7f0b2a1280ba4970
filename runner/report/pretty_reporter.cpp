/*
 * Writes run and listing events as readable lines on one ReportOutput. A case's line is built in
 * pieces: the label, the outcome, then the time and the line feed. With one worker, case_start
 * writes the label and case_result completes the line, so the two must be called in that order for
 * each case; with several, case_result writes the line whole. The helpers that build the line stop
 * at the first failed write and hand its status back, and run_finish passes such an error on as
 * Err.
 */
#include "runner/report/pretty_reporter.hpp"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "runner/engine/timing.hpp"
#include "runner/report/human_text.hpp"
#include "runner/report/time_text.hpp"

namespace runner::report {

using engine::CaseDescriptor;
using engine::CaseOutcome;
using engine::Duration;
using engine::ListingState;
using engine::RunState;

namespace {

// "0 tests", "1 test", "2 benchmarks".
std::string count_of(std::uint64_t count, std::string_view word) {
    std::string text = std::to_string(count) + " " + std::string(word);
    if (count != 1) text += "s";
    return text;
}

}  // namespace

PrettyReporter::PrettyReporter(ReportOutput& output, PrettySettings settings)
    : output_(output), settings_(std::move(settings)) {}

IoStatus PrettyReporter::case_discovered(const CaseDescriptor& descriptor, std::string_view kind_word) {
    return write_flushed(output_, discovered_line(descriptor, kind_word));
}

IoStatus PrettyReporter::discovery_finish(const ListingState& state) {
    // An empty line parts the totals from the listed cases and is left out when nothing was
    // listed: one test gives "\n1 test, 0 benchmarks\n", an empty listing "0 tests, 0
    // benchmarks\n".
    std::string text = state.tests != 0 || state.benchmarks != 0 ? "\n" : "";
    text += count_of(state.tests, "test") + ", " + count_of(state.benchmarks, "benchmark") + "\n";
    return write_flushed(output_, text);
}

IoStatus PrettyReporter::run_start(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed) {
    return write_flushed(output_, run_start_line(case_count, shuffle_seed));
}

IoStatus PrettyReporter::case_start(const CaseDescriptor& descriptor) {
    // With several workers the next line may belong to another case, so the
    // label waits for the result.
    if (settings_.multithreaded) return {};
    return write_flushed(output_, case_label(descriptor, settings_.name_width));
}

IoStatus PrettyReporter::case_timeout(const CaseDescriptor& descriptor) {
    return write_flushed(output_, case_timeout_line(descriptor));
}

IoStatus PrettyReporter::case_result(const engine::CaseReport& report, const RunState& /*state*/) {
    // The argument is evaluated first, so the whole line is written, or one piece has failed,
    // before flushed gets the status.
    return flushed(output_, write_result_line(report));
}

IoStatus PrettyReporter::write_result_line(const engine::CaseReport& report) {
    // case_start left the label out in this mode. With one worker it already stands on the line,
    // and writing it here would double it.
    if (settings_.multithreaded) {
        if (auto status = output_.write(case_label(*report.descriptor, settings_.name_width)); !status) return status;
    }
    if (auto status = write_outcome(*report.descriptor, report.outcome); !status) return status;
    if (auto status = write_time(*report.descriptor, report.exec_time); !status) return status;
    return output_.write("\n");
}

IoStatus PrettyReporter::write_outcome(const CaseDescriptor& descriptor, const CaseOutcome& outcome) {
    const bool color_on = settings_.use_color;
    // One branch is compiled per alternative of CaseOutcome. The static_assert in the last one
    // makes a newly added alternative a compile error instead of reporting it as a timeout.
    return std::visit(
        [&](const auto& result) -> IoStatus {
            using Kind = std::decay_t<decltype(result)>;
            if constexpr (std::is_same_v<Kind, engine::Passed>) {
                return write_colored(output_, color_on, "ok", color::green);
            } else if constexpr (std::is_same_v<Kind, engine::Failed> ||
                                 std::is_same_v<Kind, engine::FailedWithMessage>) {
                return write_colored(output_, color_on, "FAILED", color::red);
            } else if constexpr (std::is_same_v<Kind, engine::Ignored>) {
                // The reason may be absent. With the reason "slow" the text is "ignored, slow",
                // coloured as one piece.
                const auto& reason = engine::ignore_reason(result, descriptor);
                const std::string word = reason ? "ignored, " + *reason : "ignored";
                return write_colored(output_, color_on, word, color::yellow);
            } else if constexpr (std::is_same_v<Kind, engine::Measured>) {
                if (auto status = write_colored(output_, color_on, "bench", color::cyan); !status) return status;
                return output_.write(": " + bench_samples_text(result.samples));
            } else {
                static_assert(std::is_same_v<Kind, engine::TimeLimitExceeded>);
                return write_colored(output_, color_on, "FAILED (time limit exceeded)", color::red);
            }
        },
        outcome);
}

IoStatus PrettyReporter::write_time(const CaseDescriptor& descriptor, std::optional<Duration> exec_time) {
    // Without timing options a measured time stays hidden. This guard is also what permits
    // dereferencing both optionals below.
    if (!settings_.timing || !exec_time) return {};
    const std::string text = " <" + case_time_text(*exec_time) + ">";
    if (settings_.use_color) {
        // Critical is asked before warn, so a time that meets both is red. A time that meets
        // neither, or any time with colour off, falls through to the plain write.
        if (engine::is_critical_time(*settings_.timing, descriptor.kind, *exec_time)) {
            return write_colored(output_, true, text, color::red);
        }
        if (engine::is_warn_time(*settings_.timing, descriptor.kind, *exec_time)) {
            return write_colored(output_, true, text, color::yellow);
        }
    }
    return output_.write(text);
}

Result<bool, IoError> PrettyReporter::run_finish(const RunState& state) {
    if (state.show_output) {
        if (auto status = results_section(output_, state.successes, "successes"); !status) {
            return Err{status.error()};
        }
    }
    // An empty list gets no heading, so a run whose only failures are in time_limit_failures shows
    // just the second section.
    if (state.failed != 0) {
        if (!state.failures.empty()) {
            if (auto status = results_section(output_, state.failures, "failures"); !status) {
                return Err{status.error()};
            }
        }
        if (!state.time_limit_failures.empty()) {
            if (auto status = results_section(output_, state.time_limit_failures, "failures (time limit exceeded)");
                !status) {
                return Err{status.error()};
            }
        }
    }
    if (auto status = write_summary(output_, settings_.use_color, state); !status) {
        return Err{status.error()};
    }
    // A failed run is a valid answer of false; Err is kept for output that could not be written.
    return state.failed == 0;
}

IoStatus PrettyReporter::merged_doctest_times(double total_seconds, double compilation_seconds) {
    return write_flushed(output_, doctest_times_line(total_seconds, compilation_seconds));
}

}  // namespace runner::report
