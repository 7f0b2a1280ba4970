/*
 * Turns the events of a listing or a run into JSON lines. Each handler fills a JsonLine member by
 * member, takes the text from finish() and passes it to write_line, which checks the line ending
 * before it writes. Members appear in the order in which they are added, and optional ones are
 * left out rather than written as null. A failed write is returned to the caller; run_finish also
 * answers whether the run passed.
 */
#include "runner/report/json_reporter.hpp"

#include <string>
#include <type_traits>
#include <variant>

#include "runner/engine/fatal_failure.hpp"
#include "runner/report/json_text.hpp"
#include "runner/report/time_text.hpp"

namespace runner::report {
namespace {

using engine::CaseOutcome;

// One line under construction: "{ ", members joined by ", ", " }", line feed.
// Keys are fixed identifiers and are written unescaped.
class JsonLine {
public:
    // Puts quotes around the word without escaping it, so it suits only words that contain no
    // quote, backslash or control character. Names, messages and captured output go through text()
    // instead.
    JsonLine& word(std::string_view key, std::string_view fixed_word) {
        return member(key, "\"" + std::string(fixed_word) + "\"");
    }
    JsonLine& text(std::string_view key, std::string_view value) { return member(key, json_string(value)); }
    JsonLine& number(std::string_view key, std::uint64_t value) { return member(key, std::to_string(value)); }
    JsonLine& flag(std::string_view key, bool value) { return member(key, value ? "true" : "false"); }
    JsonLine& seconds(std::string_view key, double value) { return member(key, shortest_decimal(value)); }

    // Ends the line; the builder is spent afterwards.
    std::string finish() {
        text_ += " }\n";
        // A data member is not moved implicitly on return, so std::move is what avoids copying the
        // line.
        return std::move(text_);
    }

private:
    // Expects `value` to be finished JSON, quotes included. The first member opens the object and
    // later ones are preceded by a comma: word("type", "suite") and then number("test_count", 2)
    // give { "type": "suite", "test_count": 2. A line therefore needs at least one member before
    // finish(), or its opening brace is absent.
    JsonLine& member(std::string_view key, const std::string& value) {
        text_ += members_ == 0 ? "{ " : ", ";
        ++members_;
        text_ += '"';
        text_ += key;
        text_ += "\": ";
        text_ += value;
        return *this;
    }

    std::string text_;
    int members_ = 0;
};

std::string_view result_event(const CaseOutcome& outcome) {
    if (std::holds_alternative<engine::Passed>(outcome)) return "ok";
    if (std::holds_alternative<engine::Ignored>(outcome)) return "ignored";
    // Covers a plain failure, a failure with a message and an exceeded time limit; case_result
    // tells them apart with further members. Measured outcomes do not get this far, since
    // case_result sends them to bench_line.
    return "failed";
}

std::string bench_line(const engine::CaseDescriptor& descriptor, const engine::BenchSamples& samples) {
    JsonLine line;
    line.word("type", "bench")
        .text("name", descriptor.name)
        .seconds("median", samples.median)
        .seconds("deviation", samples.spread());
    // As in the human-readable figures, 0 means that no throughput was measured, and the member is
    // omitted.
    if (samples.mb_per_second != 0) line.number("mib_per_second", samples.mb_per_second);
    return line.finish();
}

}  // namespace

IoStatus JsonReporter::write_line(const std::string& line) {
    // Readers split the stream at line feeds; a line without one would glue
    // two events together.
    if (line.empty() || line.back() != '\n') engine::raise_fatal("JSON report line does not end with a line feed");
    return output_.write(line);
}

IoStatus JsonReporter::discovery_start() {
    return write_line(JsonLine().word("type", "suite").word("event", "discovery").finish());
}

IoStatus JsonReporter::case_discovered(const engine::CaseDescriptor& descriptor, std::string_view kind_word) {
    // ignore_message is present in every line, as an empty string when the descriptor has none, so
    // a discovered case has the same set of members each time.
    return write_line(JsonLine()
                          .word("type", kind_word)
                          .word("event", "discovered")
                          .text("name", descriptor.name)
                          .flag("ignore", descriptor.ignore)
                          .text("ignore_message", descriptor.ignore_message.value_or(""))
                          .text("source_path", descriptor.source_file)
                          .number("start_line", descriptor.start_line)
                          .number("start_col", descriptor.start_col)
                          .number("end_line", descriptor.end_line)
                          .number("end_col", descriptor.end_col)
                          .finish());
}

IoStatus JsonReporter::discovery_finish(const engine::ListingState& state) {
    return write_line(JsonLine()
                          .word("type", "suite")
                          .word("event", "completed")
                          .number("tests", state.tests)
                          .number("benchmarks", state.benchmarks)
                          .number("total", state.tests + state.benchmarks)
                          .number("ignored", state.ignored)
                          .finish());
}

IoStatus JsonReporter::run_start(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed) {
    JsonLine line;
    line.word("type", "suite").word("event", "started").number("test_count", case_count);
    // Absent when the order was not shuffled, which keeps a seed of 0 distinct from no seed.
    if (shuffle_seed) line.number("shuffle_seed", *shuffle_seed);
    return write_line(line.finish());
}

IoStatus JsonReporter::case_start(const engine::CaseDescriptor& descriptor) {
    return write_line(JsonLine().word("type", "test").word("event", "started").text("name", descriptor.name).finish());
}

IoStatus JsonReporter::case_timeout(const engine::CaseDescriptor& descriptor) {
    return write_line(JsonLine().word("type", "test").word("event", "timeout").text("name", descriptor.name).finish());
}

IoStatus JsonReporter::case_result(const engine::CaseReport& report, const engine::RunState& state) {
    const engine::CaseDescriptor& descriptor = *report.descriptor;
    const CaseOutcome& outcome = report.outcome;
    const std::string& output = report.output;
    // Measured outcomes leave here with a "bench" line, which carries neither an execution time
    // nor captured output.
    if (const auto* measured = std::get_if<engine::Measured>(&outcome))
        return write_line(bench_line(descriptor, measured->samples));

    bool passed = std::holds_alternative<engine::Passed>(outcome);
    JsonLine line;
    line.word("type", "test").text("name", descriptor.name).word("event", result_event(outcome));
    if (report.exec_time) line.seconds("exec_time", seconds_of(*report.exec_time));
    // Output of a case that did not pass is included whenever there is some; a passing case's
    // output also needs show_output.
    if (!output.empty() && (!passed || state.show_output)) line.text("stdout", output);
    // At most one of these branches applies, and a plain failure takes none. A case "a" that
    // printed "x" and failed with the message "boom", untimed, gives { "type": "test", "name":
    // "a", "event": "failed", "stdout": "x", "message": "boom" }.
    if (const auto* with_message = std::get_if<engine::FailedWithMessage>(&outcome)) {
        line.text("message", with_message->message);
    } else if (std::holds_alternative<engine::TimeLimitExceeded>(outcome)) {
        line.word("reason", "time limit exceeded");
    } else if (const auto* ignored = std::get_if<engine::Ignored>(&outcome)) {
        // Without a reason, the line carries only the "ignored" event and no empty message.
        if (const auto& reason = engine::ignore_reason(*ignored, descriptor)) line.text("message", *reason);
    }
    return write_line(line.finish());
}

Result<bool, IoError> JsonReporter::run_finish(const engine::RunState& state) {
    // The same value picks the event word and is returned, so the stream and the caller's answer
    // agree.
    bool run_passed = state.failed == 0;
    JsonLine line;
    line.word("type", "suite")
        .word("event", run_passed ? "ok" : "failed")
        .number("passed", state.passed)
        .number("failed", state.failed)
        .number("ignored", state.ignored)
        .number("measured", state.measured)
        .number("filtered_out", state.filtered_out);
    if (state.elapsed) line.seconds("exec_time", seconds_of(*state.elapsed));
    // An error means that the line could not be written; a run with failed cases is a successful
    // call that returns false.
    if (auto written = write_line(line.finish()); !written) return Err{written.error()};
    return run_passed;
}

IoStatus JsonReporter::merged_doctest_times(double total_seconds, double compilation_seconds) {
    // The only line here with neither an event nor a name, so readers have to recognise it by its
    // type "report".
    return write_line(JsonLine()
                          .word("type", "report")
                          .seconds("total_time", total_seconds)
                          .seconds("compilation_time", compilation_seconds)
                          .finish());
}

}  // namespace runner::report
