// What a case may throw, and how each thrown value reads: thrown texts of
// every standard kind count as text, anything else is shown by its type.

#include <gtest/gtest.h>

#include <deque>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runner/engine/case_runner.hpp"

namespace runner::engine {
namespace {

// Carries no text and does not derive from std::exception, so a failure can show it by its type
// alone. The expected type name below includes the anonymous namespace it lives in.
struct AccountOverdrawn {
    int cents;
};

// Stands in the failure text for a thrown int or struct, where there is no message to print.
const std::string placeholder = "(a value that is not a text was raised)";

struct ThrownValue {
    const char* kind;
    CaseFunction body;
    std::string failure_message;   // the message line of the failure text
    std::string requiring_divide;  // the outcome's message when "divide" is required; empty when it passes
};

// The required text is matched as a substring: "cannot divide" contains "divide" and passes,
// "overflow" does not and fails with both texts quoted. For 42 and the struct there is no text to
// search, so the message names the type instead.
const ThrownValue thrown_values[] = {
    {"const char*", []() -> EntryResult { throw "divide by zero"; }, "divide by zero", ""},
    {"std::string", []() -> EntryResult { throw std::string("overflow"); }, "overflow",
     "panic did not contain expected string\n      panic message: \"overflow\"\n expected substring: \"divide\""},
    {"std::string_view", []() -> EntryResult { throw std::string_view("divide and conquer"); }, "divide and conquer",
     ""},
    {"std::exception", []() -> EntryResult { throw std::runtime_error("cannot divide"); }, "cannot divide", ""},
    {"int", []() -> EntryResult { throw 42; }, placeholder,
     "expected panic with string value,\n found non-string value: `int`\n     expected substring: \"divide\""},
    {"user struct", []() -> EntryResult { throw AccountOverdrawn{250}; }, placeholder,
     "expected panic with string value,\n found non-string value: "
     "`runner::engine::(anonymous namespace)::AccountOverdrawn`\n     expected substring: \"divide\""},
};

// Builds a descriptor around the throwing body and runs it in this process. Callers choose by the
// expectation whether the throw counts as a failure or a pass.
CaseReport run_throwing(const ThrownValue& value, PanicExpectation expectation) {
    // The report borrows its descriptor, as from a case table.
    static std::deque<CaseDescriptor> rows;
    // A deque keeps references to its elements valid when it grows at the end, and being static it
    // outlives the call. With a vector, or a local variable, a report returned earlier could point
    // at a descriptor that is gone.
    const CaseDescriptor& row = rows.emplace_back(CaseDescriptor{.name = "throws",
                                                                 .source_file = "tests/engine.cpp",
                                                                 .start_line = 3,
                                                                 .start_col = 4,
                                                                 .should_panic = std::move(expectation),
                                                                 .entry = CaseEntry::plain_case(value.body)});
    return run_case(RunCase{0, &row}, CaseRunSettings{});
}

// The number differs from run to run: "(4711) panicked at" becomes "(TID) panicked at".
std::string mask_thread_id(const std::string& text) {
    return std::regex_replace(text, std::regex(R"(\(\d+\) panicked at)"), "(TID) panicked at");
}

TEST(ThrownValues, FailWithTheirTextOrAPlaceholderAtTheCasesPosition) {
    for (const ThrownValue& value : thrown_values) {
        SCOPED_TRACE(value.kind);
        // An empty expectation means that no panic is wanted, so each throw must come out as a
        // plain failure.
        CaseReport report = run_throwing(value, PanicExpectation{});
        EXPECT_TRUE(std::holds_alternative<Failed>(report.outcome));
        // The first failure of the process adds a note, so only the start is fixed.
        const std::string text =
            "\nthread 'main' (TID) panicked at tests/engine.cpp:3:4:\n" + value.failure_message + "\n";
        // Masking has to come before the cut, because the length of the expected text counts
        // "(TID)" and not the digits of the real number.
        EXPECT_EQ(mask_thread_id(report.output).substr(0, text.size()), text);
    }
}

TEST(ThrownValues, PassAnExpectationWithoutRequiredText) {
    for (const ThrownValue& value : thrown_values) {
        SCOPED_TRACE(value.kind);
        // With no text required, the int and the struct pass as well; their lack of a message
        // matters only once a text is asked for.
        EXPECT_TRUE(std::holds_alternative<Passed>(run_throwing(value, PanicExpectation::expected()).outcome));
    }
}

TEST(ThrownValues, AreMatchedAgainstRequiredTextWhenTheyAreTexts) {
    for (const ThrownValue& value : thrown_values) {
        SCOPED_TRACE(value.kind);
        CaseOutcome outcome = run_throwing(value, PanicExpectation::expected_with("divide")).outcome;
        // An empty string in the table marks a value that must pass, so it is not compared as a
        // message.
        if (value.requiring_divide.empty()) {
            EXPECT_TRUE(std::holds_alternative<Passed>(outcome));
        } else {
            const auto* failed = std::get_if<FailedWithMessage>(&outcome);
            // Stops before the next line would read through a null pointer when the outcome is of
            // another kind.
            ASSERT_NE(failed, nullptr);
            EXPECT_EQ(failed->message, value.requiring_divide);
        }
    }
}

}  // namespace
}  // namespace runner::engine
