#include "runner/report/junit_reporter.hpp"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "runner/engine/fatal_failure.hpp"
#include "runner/report/time_text.hpp"
#include "runner/report/xml_text.hpp"

namespace runner::report {
namespace {

constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string time_attribute(engine::Duration duration) { return shortest_decimal(seconds_of(duration)); }

// Leaves the start tag open after its time attribute, so that the caller can end it with "/>" for
// an empty element or with ">" before child elements. The names are escaped here; the time is
// inserted as given.
std::string testcase_opening(const JunitNames& names, const std::string& time) {
    return "<testcase classname=\"" + attribute_text(names.class_name) + "\" name=\"" +
           attribute_text(names.test_name) + "\" time=\"" + time + "\"";
}

// Starts with the ">" that closes the tag left open by testcase_opening, and ends the testcase
// element itself. Without captured output there is no system-out element at all, rather than an
// empty one.
std::string failure_body(std::string_view failure, std::string_view output) {
    std::string body = ">" + std::string(failure);
    if (!output.empty()) body += "<system-out>" + to_cdata(output) + "</system-out>";
    return body + "</testcase>";
}

// The element of one stored result, timed zero when the case was not timed;
// none for an ignored case, which shows only in the skipped count.
std::optional<std::string> testcase_element(const engine::CaseReport& report, bool show_output) {
    JunitNames names = junit_names(*report.descriptor);
    std::string opening = testcase_opening(names, time_attribute(report.exec_time.value_or(engine::Duration{0})));
    return std::visit(
        [&](const auto& outcome) -> std::optional<std::string> {
            using Outcome = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Outcome, engine::Passed>) {
                if (show_output && !report.output.empty())
                    return opening + "><system-out>" + to_cdata(report.output) + "</system-out></testcase>";
                return opening + "/>";
            } else if constexpr (std::is_same_v<Outcome, engine::Failed>) {
                return opening + failure_body("<failure type=\"assert\"/>", report.output);
            } else if constexpr (std::is_same_v<Outcome, engine::FailedWithMessage>) {
                return opening +
                       failure_body("<failure message=\"" + attribute_text(outcome.message) + "\" type=\"assert\"/>",
                                    report.output);
            } else if constexpr (std::is_same_v<Outcome, engine::TimeLimitExceeded>) {
                return opening + "><failure type=\"timeout\"/></testcase>";
            } else if constexpr (std::is_same_v<Outcome, engine::Ignored>) {
                return std::nullopt;
            } else {
                static_assert(std::is_same_v<Outcome, engine::Measured>);
                return "<testcase classname=\"benchmark::" + attribute_text(names.class_name) + "\" name=\"" +
                       attribute_text(names.test_name) + "\" time=\"" + shortest_decimal(outcome.samples.sum) + "\" />";
            }
        },
        report.outcome);
}

// Where the last part of a unit case's name starts: after its last "::",
// except that a template case's type, the "::<...>" that ends its name, is one
// part whatever "::" it holds (so starts_empty::<std::string> is classed
// starts_empty), as the other names of the part are in its brackets. npos when the name has no "::".
std::size_t last_part_separator(const std::string& name) {
    if (!name.empty() && name.back() == '>') {
        // A '>' inside parentheses, (1 > 2), closes no bracket.
        std::size_t depth = 0, parentheses = 0;
        for (std::size_t at = name.size(); at-- > 0;) {
            if (name[at] == ')') {
                ++parentheses;
            } else if (name[at] == '(' && parentheses > 0) {
                --parentheses;
            } else if (parentheses > 0) {
                continue;
            } else if (name[at] == '>') {
                ++depth;
            } else if (name[at] == '<' && --depth == 0) {
                if (at >= 2 && name.compare(at - 2, 2, "::") == 0) return at - 2;
                break;
            }
        }
    }
    return name.rfind("::");
}

}  // namespace

JunitNames junit_names(const engine::CaseDescriptor& descriptor) {
    const std::string& name = descriptor.name;
    if (!descriptor.report_class.empty()) return {descriptor.report_class, name};
    switch (descriptor.kind) {
        case engine::CaseKind::Integration: return {"integration", name};
        case engine::CaseKind::Documentation: return {"doctest", name};
        case engine::CaseKind::Unit: {
            auto separator = last_part_separator(name);
            if (separator == std::string::npos || separator == 0) return {"unit", name};
            return {name.substr(0, separator), name.substr(separator + 2)};
        }
        case engine::CaseKind::Unknown: break;
    }
    return {"test", name};
}

IoStatus JunitReporter::write_fragment(std::string_view fragment) {
    // The document is promised to be one line; escaping keeps line feeds out
    // of every piece, so one here is a fault of this file.
    if (fragment.find('\n') != std::string_view::npos) engine::raise_fatal("JUnit report fragment holds a line break");
    return output_.write(fragment);
}

IoStatus JunitReporter::run_start(std::uint64_t, std::optional<std::uint64_t>) { return write_fragment(declaration); }

IoStatus JunitReporter::case_result(const engine::CaseReport& report, const engine::RunState& state) {
    // The descriptor of the copy is read only in run_finish, so it must stay valid until then.
    reports_.push_back(report);
    // What a passing case printed is shown only with the output option.
    if (std::holds_alternative<engine::Passed>(report.outcome) && !state.show_output) reports_.back().output = {};
    return {};
}

Result<bool, IoError> JunitReporter::run_finish(const engine::RunState& state) {
    std::vector<engine::CaseReport> reports = std::exchange(reports_, {});
    auto write = [&](std::string_view fragment) { return write_fragment(fragment); };

    if (auto written = write("<testsuites>"); !written) return Err{written.error()};
    std::string suite = "<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
                        std::to_string(state.failed) + "\" tests=\"" + std::to_string(state.total) + "\" skipped=\"" +
                        std::to_string(state.ignored) + "\" >";
    if (auto written = write(suite); !written) return Err{written.error()};
    for (const engine::CaseReport& report : reports) {
        std::optional<std::string> element = testcase_element(report, state.show_output);
        if (!element) continue;
        if (auto written = write(*element); !written) return Err{written.error()};
    }
    for (std::string_view closing : {"<system-out/>", "<system-err/>", "</testsuite>", "</testsuites>"}) {
        if (auto written = write(closing); !written) return Err{written.error()};
    }
    if (auto written = output_.write("\n"); !written) return Err{written.error()};
    return state.failed == 0;
}

IoStatus JunitReporter::merged_doctest_times(double total_seconds, double compilation_seconds) {
    // Never called by this runner. Written without a line break so that the
    // report keeps to one line.
    return write_fragment("<report total_time=\"" + shortest_decimal(total_seconds) + "\" compilation_time=\"" +
                          shortest_decimal(compilation_seconds) + "\"></report>");
}

}  // namespace runner::report
