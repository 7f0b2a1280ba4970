/*
 * Checks how a case's panic expectation and the value it raised, if there is one, decide its
 * outcome. A table pairs three kinds of expectation with nothing raised, raised text and a raised
 * non-text value; each row goes through outcome_for, and describe turns the result into a string
 * so that one comparison covers both the kind and the message. A second test asks
 * did_not_raise_message directly.
 */
#include "runner/engine/outcome_rules.hpp"

#include <gtest/gtest.h>

namespace runner::engine {
namespace {

// The position set here is the 12:4 that did_not_raise spells out below, so the two must change
// together.
CaseDescriptor case_expecting(PanicExpectation expectation) {
    CaseDescriptor descriptor;
    descriptor.name = "expects";
    descriptor.source_file = "tests/demo.cpp";
    descriptor.start_line = 12;
    descriptor.start_col = 4;
    descriptor.should_panic = std::move(expectation);
    return descriptor;
}

// Failed and FailedWithMessage stay distinct, so a row expecting "Failed" also proves that no
// message was attached.
std::string describe(const CaseOutcome& outcome) {
    if (std::holds_alternative<Passed>(outcome)) return "Passed";
    if (std::holds_alternative<Failed>(outcome)) return "Failed";
    if (const auto* failed = std::get_if<FailedWithMessage>(&outcome)) return "FailedWithMessage: " + failed->message;
    return "other";
}

struct OutcomeCell {
    const char* why;
    PanicExpectation expectation;
    std::optional<RaisedValue> raised;
    std::string expected;
};

TEST(OutcomeRules, EveryCellOfTheTable) {
    const RaisedValue text{"xabcx", {}};
    // Holds "ABC" but not "abc", so the row passes only if the search respects case; the quotes,
    // tab and newline show up escaped in the expected message.
    const RaisedValue other_text{"A \"quoted\"\tABC\n", {}};
    const RaisedValue not_text{std::nullopt, "int"};
    const std::string did_not_raise = "FailedWithMessage: test did not panic as expected at tests/demo.cpp:12:4";
    const OutcomeCell cells[] = {
        {"no expectation, nothing raised", PanicExpectation::none(), std::nullopt, "Passed"},
        {"no expectation, text raised", PanicExpectation::none(), text, "Failed"},
        {"no expectation, non-text raised", PanicExpectation::none(), not_text, "Failed"},
        {"expected, nothing raised", PanicExpectation::expected(), std::nullopt, did_not_raise},
        {"expected, text raised", PanicExpectation::expected(), text, "Passed"},
        {"expected, non-text raised", PanicExpectation::expected(), not_text, "Passed"},
        {"required text, nothing raised", PanicExpectation::expected_with("abc"), std::nullopt, did_not_raise},
        {"required text contained", PanicExpectation::expected_with("abc"), text, "Passed"},
        {"required text missing: quoted forms of both", PanicExpectation::expected_with("abc"), other_text,
         "FailedWithMessage: panic did not contain expected string\n"
         "      panic message: \"A \\\"quoted\\\"\\tABC\\n\"\n"
         " expected substring: \"abc\""},
        {"required text, non-text raised", PanicExpectation::expected_with("abc"), not_text,
         "FailedWithMessage: expected panic with string value,\n"
         " found non-string value: `int`\n"
         "     expected substring: \"abc\""},
    };
    for (const OutcomeCell& cell : cells) {
        EXPECT_EQ(describe(outcome_for(case_expecting(cell.expectation), cell.raised)), cell.expected) << cell.why;
    }
}

TEST(OutcomeRules, DidNotRaiseMessageHasNoLocationWithoutSourceFile) {
    CaseDescriptor descriptor = case_expecting(PanicExpectation::expected());
    descriptor.source_file.clear();
    EXPECT_EQ(did_not_raise_message(descriptor), "test did not panic as expected");
}

}  // namespace
}  // namespace runner::engine
