/*
 * Decides a case's outcome by setting what it raised against its panic expectation. With no
 * expectation a raised value fails the case; otherwise returning normally fails it, and a required
 * text is checked last, against raised texts only.
 */
#include "runner/engine/outcome_rules.hpp"

#include "runner/vocabulary/debug_form.hpp"

namespace runner::engine {

std::string did_not_raise_message(const CaseDescriptor& descriptor) {
    std::string message = "test did not panic as expected";
    if (!descriptor.source_file.empty()) {
        message += " at " + descriptor.source_file + ":" + std::to_string(descriptor.start_line) + ":" +
                   std::to_string(descriptor.start_col);
    }
    return message;
}

CaseOutcome outcome_for(const CaseDescriptor& descriptor, const std::optional<RaisedValue>& raised) {
    const PanicExpectation& expectation = descriptor.should_panic;
    if (expectation.kind == PanicExpectation::Kind::None) {
        if (raised) return Failed{};
        return Passed{};
    }
    if (!raised) return FailedWithMessage{did_not_raise_message(descriptor)};
    if (expectation.kind == PanicExpectation::Kind::Expected) return Passed{};

    const std::string& required = expectation.required_text;
    if (!raised->text) {
        return FailedWithMessage{"expected panic with string value,\n found non-string value: `" +
                                 raised->type_description + "`\n     expected substring: " + quoted_form(required)};
    }
    // The required text may stand anywhere in the raised one, and case counts.
    if (raised->text->find(required) != std::string::npos) return Passed{};
    return FailedWithMessage{"panic did not contain expected string\n      panic message: " +
                             quoted_form(*raised->text) + "\n expected substring: " + quoted_form(required)};
}

}  // namespace runner::engine
