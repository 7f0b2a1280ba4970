#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/engine/case_descriptor.hpp"
#include "runner/engine/case_outcome.hpp"
#include "runner/engine/run_state.hpp"
#include "runner/report/report_output.hpp"

// The text that the pretty and terse reports write alike: labels, whole
// lines, benchmark figures, the lists of finished cases and the summary, and
// how a report writes a coloured word and ends an operation with one flush.
namespace runner::report {

// Writing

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

// Case labels

// `name` followed by spaces up to `width` bytes; a longer name is kept whole.
std::string padded_name(std::string_view name, std::size_t width);

// The mode a label shows between the name and " ... ", if any. An ignored
// case shows none, whatever else it is marked with.
std::optional<std::string_view> case_mode(const engine::CaseDescriptor& descriptor);

// "test NAME ... " or "test NAME - MODE ... ", without a line break. Only a
// measured benchmark's name is padded to `name_width`, so that the figures of
// consecutive benchmarks line up.
std::string case_label(const engine::CaseDescriptor& descriptor, std::size_t name_width);

// The byte length of the longest benchmark name in `table`, 0 when it holds
// no benchmark. Taken over the whole table, before selection, so the column
// does not move with the filters.
std::size_t benchmark_name_width(const std::vector<engine::CaseDescriptor>& table);

// Whole lines

// "NAME: KIND\n", one listed case.
std::string discovered_line(const engine::CaseDescriptor& descriptor, std::string_view kind_word);

// "\nrunning N tests\n", with " (shuffle seed: S)" before the line end when the order is shuffled.
std::string run_start_line(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed);

// The warning for a case that has run for over a minute; the name is never padded.
std::string case_timeout_line(const engine::CaseDescriptor& descriptor);

// Benchmark figures

// A count of nanoseconds with two decimals and "," between the groups of
// three digits below 10^9, as 1,000.50 or 5.25; the digits above 10^9 form one
// group.
std::string grouped_nanoseconds(double value);

// The figures of a measured benchmark as its report line shows them: the
// median right-aligned in 14 characters, " ns/iter (+/- ", the spread, ")",
// and " = N MB/s" when a throughput was measured.
std::string bench_samples_text(const engine::BenchSamples& samples);

// Documentation case times

// The line reporting the times of merged documentation cases, in seconds with
// two decimals.
std::string doctest_times_line(double total_seconds, double compilation_seconds);

// Lists of finished cases

// Writes one list of finished cases under `title` ("successes", "failures"
// or "failures (time limit exceeded)"): the captured output of every case
// that has some, in list order, then every case's name in byte order. Output
// that is not valid UTF-8 is shown with U+FFFD in place of each bad sequence.
IoStatus results_section(ReportOutput& output, const std::vector<engine::CaseWithOutput>& cases,
                         std::string_view title);

// The closing summary

// The closing "test result: " line of a run, with the counts and, when it is
// known, the run's duration, followed by an empty line.
IoStatus write_summary(ReportOutput& output, bool use_color, const engine::RunState& state);

}  // namespace runner::report
