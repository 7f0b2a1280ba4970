/*
 * Builds the text of human-readable reports and sends it to a ReportOutput. The string builders
 * (case_label, run_start_line, bench_samples_text and the like) touch no output and keep no state,
 * so a caller decides when their text is written. The writing functions return at the first failed
 * step, passing its error up. They differ in flushing: results_section flushes after each piece
 * through write_flushed, whereas write_summary writes its pieces unflushed and ends with one flush
 * through flushed.
 */
#include "runner/report/human_text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "runner/report/time_text.hpp"
#include "runner/vocabulary/utf8.hpp"

namespace runner::report {

using engine::CaseDescriptor;
using engine::PanicExpectation;

// Writing

IoStatus write_flushed(ReportOutput& output, std::string_view text) {
    if (auto written = output.write(text); !written) return written;
    return output.flush();
}

IoStatus write_colored(ReportOutput& output, bool use_color, std::string_view word, unsigned color) {
    // Checked before any colour call, so an output that is not a terminal never sees
    // set_foreground or reset.
    if (!use_color || !output.is_terminal()) return output.write(word);
    if (auto switched = output.set_foreground(color); !switched) return Err{switched.error()};
    if (auto written = output.write(word); !written) return written;
    if (auto reset = output.reset(); !reset) return Err{reset.error()};
    return {};
}

IoStatus flushed(ReportOutput& output, IoStatus status) {
    // The flush comes before the status check so that it happens on failure too. If both failed,
    // the step's error wins over the flush error.
    IoStatus flush = output.flush();
    if (!status) return status;
    return flush;
}

// Case labels

std::string padded_name(std::string_view name, std::size_t width) {
    std::string padded(name);
    if (padded.size() < width) padded.append(width - padded.size(), ' ');
    return padded;
}

std::optional<std::string_view> case_mode(const CaseDescriptor& descriptor) {
    if (descriptor.ignore) return std::nullopt;
    // The order of these checks decides which mode is shown when several marks are set: a case
    // with both compile_fail and no_run reads "compile fail", not "compile".
    if (descriptor.should_panic.kind != PanicExpectation::Kind::None) return "should panic";
    if (descriptor.compile_fail) return "compile fail";
    if (descriptor.no_run) return "compile";
    return std::nullopt;
}

std::string case_label(const CaseDescriptor& descriptor, std::size_t name_width) {
    std::string label = "test ";
    // Padding goes directly after the name, before any mode: with a width of 8, the benchmark
    // "fib" gets five spaces and then " ... ".
    label += descriptor.is_benchmark() ? padded_name(descriptor.name, name_width) : descriptor.name;
    if (auto mode = case_mode(descriptor)) {
        label += " - ";
        label += *mode;
    }
    label += " ... ";
    return label;
}

std::size_t benchmark_name_width(const std::vector<CaseDescriptor>& table) {
    std::size_t width = 0;
    for (const auto& descriptor : table) {
        if (descriptor.is_benchmark()) width = std::max(width, descriptor.name.size());
    }
    return width;
}

// Whole lines

namespace {

// The driver's fixed warning time; it is not configurable.
constexpr int running_long_seconds = 60;

}  // namespace

std::string discovered_line(const CaseDescriptor& descriptor, std::string_view kind_word) {
    return descriptor.name + ": " + std::string(kind_word) + "\n";
}

std::string run_start_line(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed) {
    // Only a count of exactly 1 takes the singular; an empty run reads "running 0 tests".
    std::string line = "\nrunning " + std::to_string(case_count) + (case_count == 1 ? " test" : " tests");
    if (shuffle_seed) line += " (shuffle seed: " + std::to_string(*shuffle_seed) + ")";
    return line + "\n";
}

std::string case_timeout_line(const CaseDescriptor& descriptor) {
    return "test " + descriptor.name + " has been running for over " + std::to_string(running_long_seconds) +
           " seconds\n";
}

// Benchmark figures

namespace {

// Exactly the length of 999,999,999.99. A longer median is not cut; it only pushes the rest of its
// line to the right.
constexpr std::size_t median_field_width = 14;
constexpr std::size_t group_separators = 3;  // below 10^9, 10^6 and 10^3

}  // namespace

std::string grouped_nanoseconds(double value) {
    // Rounding the whole value before grouping keeps a carry out of the
    // hundredths in the right group: 1999.996 reads 2,000.00, not 1,1000.00.
    char digits[400];
    // The longest finite double needs 309 integer digits, a sign, the point and two decimals, so
    // 400 bytes are enough. to_chars writes no terminating zero, which is why the string is built
    // up to `end`.
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    if (error != std::errc()) return "?";
    std::string text(digits, end);
    // A negative or non-finite figure is shown as it is, without groups.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return text;

    std::size_t integer_digits = text.find('.');
    if (integer_digits == std::string::npos) integer_digits = text.size();
    // Commas go in from right to left, so each insertion leaves the positions still to come
    // unchanged and integer_digits stays valid. For 1234567.89, integer_digits is 7: the first
    // comma goes in at 4 (1234,567.89), the second at 1 (1,234,567.89), and 7 > 9 ends the loop.
    // The strict comparison keeps 999.00 from getting a leading comma.
    for (std::size_t separators = 1; separators <= group_separators && integer_digits > 3 * separators; ++separators) {
        text.insert(integer_digits - 3 * separators, ",");
    }
    return text;
}

std::string bench_samples_text(const engine::BenchSamples& samples) {
    std::string median = grouped_nanoseconds(samples.median);
    std::string text;
    // The subtraction is unsigned, so it is made only when the median is shorter than the field.
    if (median.size() < median_field_width) text.append(median_field_width - median.size(), ' ');
    text += median;
    text += " ns/iter (+/- ";
    text += grouped_nanoseconds(samples.spread());
    text += ")";
    // A throughput of 0 stands for "not measured" and leaves the figure out.
    if (samples.mb_per_second != 0) {
        text += " = ";
        text += std::to_string(samples.mb_per_second);
        text += " MB/s";
    }
    return text;
}

// Documentation case times

namespace {

// Unlike grouped_nanoseconds, adds no commas: 1234.5 gives 1234.50.
std::string two_decimals(double value) {
    // Large enough for the longest fixed-point double.
    char text[400];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    if (error != std::errc()) return "?";
    return std::string(text, end);
}

}  // namespace

std::string doctest_times_line(double total_seconds, double compilation_seconds) {
    return "all doctests ran in " + two_decimals(total_seconds) + "s; merged doctests compilation took " +
           two_decimals(compilation_seconds) + "s\n";
}

// Lists of finished cases

IoStatus results_section(ReportOutput& output, const std::vector<engine::CaseWithOutput>& cases,
                         std::string_view title) {
    // Written twice, once above the captured output and once above the names. With no cases, the
    // two headings are all that is written.
    const std::string heading = "\n" + std::string(title) + ":\n";
    if (auto status = write_flushed(output, heading); !status) return status;

    // Views into the descriptors' names, which therefore have to stay in place until the last name
    // is written. Sorting the views leaves `cases` in its own order.
    std::vector<std::string_view> names;
    std::string block;
    for (const auto& finished : cases) {
        names.push_back(finished.descriptor->name);
        // A case without output gets no block, but its name is already in the list.
        if (finished.output.empty()) continue;
        block += "---- ";
        block += finished.descriptor->name;
        block += " stdout ----\n";
        block += utf8_lossy(finished.output);
        block += "\n";
    }
    if (!block.empty()) {
        if (auto status = write_flushed(output, "\n"); !status) return status;
        if (auto status = write_flushed(output, block); !status) return status;
    }

    if (auto status = write_flushed(output, heading); !status) return status;
    std::sort(names.begin(), names.end());
    for (auto name : names) {
        if (auto status = write_flushed(output, "    " + std::string(name) + "\n"); !status) return status;
    }
    return {};
}

// The closing summary

namespace {

// The summary line, unflushed.
IoStatus write_summary_line(ReportOutput& output, bool use_color, const engine::RunState& state) {
    if (auto status = output.write("\ntest result: "); !status) return status;
    // Only the failed count decides the word, so a run in which every case was ignored or filtered
    // out still reads "ok".
    auto colored = state.failed == 0 ? write_colored(output, use_color, "ok", color::green)
                                     : write_colored(output, use_color, "FAILED", color::red);
    if (!colored) return colored;

    std::string counts = ". " + std::to_string(state.passed) + " passed; " + std::to_string(state.failed) +
                         " failed; " + std::to_string(state.ignored) + " ignored; " + std::to_string(state.measured) +
                         " measured; " + std::to_string(state.filtered_out) + " filtered out";
    if (state.elapsed) counts += "; finished in " + run_time_text(*state.elapsed);
    counts += "\n\n";
    return output.write(counts);
}

}  // namespace

IoStatus write_summary(ReportOutput& output, bool use_color, const engine::RunState& state) {
    // The argument is evaluated first, so the whole line, or the part before a failed step, has
    // been written by the time flushed runs.
    return flushed(output, write_summary_line(output, use_color, state));
}

}  // namespace runner::report
