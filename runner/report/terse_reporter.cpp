/*
 * Writes a compact run report: passing and ignored cases become single marks, failures and
 * measured benchmarks become text lines. case_result sends each outcome to one of three writers.
 * Marks and failures share two counters: line_marks_ tells whether a line of marks is open, and
 * reported_count_ supplies the progress figure. run_start has to come before the results, because
 * it stores the total that progress lines and the closing ignore message rely on.
 */
#include "runner/report/terse_reporter.hpp"

#include <string>
#include <type_traits>
#include <variant>

#include "runner/report/human_text.hpp"

namespace runner::report {

using engine::CaseDescriptor;
using engine::CaseOutcome;
using engine::Duration;
using engine::ListingState;
using engine::RunState;

namespace {

// A full line holds this many marks, then the progress count.
constexpr std::uint64_t marks_per_line = 87;

}  // namespace

TerseReporter::TerseReporter(ReportOutput& output, TerseSettings settings) : output_(output), settings_(settings) {}

IoStatus TerseReporter::case_discovered(const CaseDescriptor& descriptor, std::string_view kind_word) {
    return write_flushed(output_, discovered_line(descriptor, kind_word));
}

IoStatus TerseReporter::run_start(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed) {
    announced_count_ = case_count;
    return write_flushed(output_, run_start_line(case_count, shuffle_seed));
}

IoStatus TerseReporter::case_start(const CaseDescriptor& descriptor) {
    // Only a measured benchmark gets a line of its own; with one worker its
    // label goes out before the measurement takes its time.
    if (settings_.multithreaded || !descriptor.is_benchmark()) return {};
    return write_flushed(output_, case_label(descriptor, settings_.name_width));
}

IoStatus TerseReporter::case_timeout(const CaseDescriptor& descriptor) {
    return write_flushed(output_, case_timeout_line(descriptor));
}

IoStatus TerseReporter::case_result(const engine::CaseReport& report, const RunState& /*state*/) {
    return flushed(output_, write_result(report));
}

IoStatus TerseReporter::write_result(const engine::CaseReport& report) {
    return std::visit(
        [&](const auto& result) -> IoStatus {
            using Kind = std::decay_t<decltype(result)>;
            if constexpr (std::is_same_v<Kind, engine::Passed>) {
                return write_mark(".", color::green);
            } else if constexpr (std::is_same_v<Kind, engine::Ignored>) {
                return write_mark("i", color::yellow);
            } else if constexpr (std::is_same_v<Kind, engine::Measured>) {
                return write_measured(*report.descriptor, result.samples);
            } else {
                // The three failure kinds give the same line, without message or cause. Listing
                // them makes a new outcome alternative a compile error here instead of a silent
                // failure line.
                static_assert(std::is_same_v<Kind, engine::Failed> || std::is_same_v<Kind, engine::FailedWithMessage> ||
                              std::is_same_v<Kind, engine::TimeLimitExceeded>);
                return write_failure(*report.descriptor);
            }
        },
        report.outcome);
}

IoStatus TerseReporter::write_mark(std::string_view mark, unsigned color) {
    if (auto status = write_colored(output_, settings_.use_color, mark, color); !status) return status;
    // Counting follows the write, so a mark that could not be written leaves both counters as they
    // were.
    ++reported_count_;
    ++line_marks_;
    // The 87th mark closes the line, as 87 % 88 is 87, and progress_line then sets line_marks_
    // back to 0. With 200 cases announced and no earlier failure, that line ends in " 87/200".
    if (line_marks_ % (marks_per_line + 1) == marks_per_line) return progress_line();
    return {};
}

IoStatus TerseReporter::write_failure(const CaseDescriptor& descriptor) {
    // The failure line must not run on after a line of marks.
    if (line_marks_ != 0) {
        // With 3 marks open out of 10 cases, and nothing reported before them, the line is closed
        // with " 3/10". The failing case is counted only afterwards, so it first shows in the next
        // progress figure.
        if (auto status = progress_line(); !status) return status;
    }
    ++reported_count_;
    if (auto status = output_.write(descriptor.name + " --- "); !status) return status;
    if (auto status = write_colored(output_, settings_.use_color, "FAILED", color::red); !status) return status;
    return output_.write("\n");
}

IoStatus TerseReporter::write_measured(const CaseDescriptor& descriptor, const engine::BenchSamples& samples) {
    // With one worker case_start has already written the label.
    if (settings_.multithreaded) {
        if (auto status = output_.write(case_label(descriptor, settings_.name_width)); !status) return status;
    }
    if (auto status = write_colored(output_, settings_.use_color, "bench", color::cyan); !status) return status;
    return output_.write(": " + bench_samples_text(samples) + "\n");
}

// Closes the current line of marks. reported_count_ covers the whole run and is kept, while
// line_marks_ covers one line and returns to 0, whether or not the write succeeded.
IoStatus TerseReporter::progress_line() {
    auto status = output_.write(" " + std::to_string(reported_count_) + "/" + std::to_string(announced_count_) + "\n");
    line_marks_ = 0;
    return status;
}

Result<bool, IoError> TerseReporter::run_finish(const RunState& state) {
    if (state.show_output) {
        if (auto status = results_section(output_, state.successes, "successes"); !status) return Err{status.error()};
    }
    // Cases over their time limit are only counted here; the section is
    // written even when no case failed otherwise.
    if (state.failed != 0) {
        if (auto status = results_section(output_, state.failures, "failures"); !status) return Err{status.error()};
    }
    if (auto status = write_summary(output_, settings_.use_color, state); !status) return Err{status.error()};

    // A run of a single case that was ignored repeats the reason after the summary. Both counts
    // are checked because one ignored case among several also gives a list of size 1. Without a
    // reason nothing is added.
    if (announced_count_ == 1 && state.ignored_cases.size() == 1) {
        const auto& ignored = state.ignored_cases.front();
        if (ignored.ignore_reason) {
            const std::string line =
                "test: " + ignored.descriptor->name + ", ignore_message: " + *ignored.ignore_reason + "\n\n";
            if (auto status = write_flushed(output_, line); !status) return Err{status.error()};
        }
    }
    // Ignored cases do not affect the answer; only the failed count does.
    return state.failed == 0;
}

IoStatus TerseReporter::merged_doctest_times(double total_seconds, double compilation_seconds) {
    return write_flushed(output_, doctest_times_line(total_seconds, compilation_seconds));
}

}  // namespace runner::report
