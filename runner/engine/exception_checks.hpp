#pragma once

#include <string>
#include <string_view>

namespace runner::engine {

// The checks of what an expression throws (RUNNER_ASSERT_THROWS and its
// kin in runner/runner.hpp). A failure reads "assertion `EXPRESSION throws`
// failed" ("throws nothing" for the check that nothing is thrown), then what
// was expected and what was thrown:
//      expected: std::invalid_argument with text "empty"
//        thrown: std::out_of_range with text "index 3"
// An exception's text is its what(), or the thrown value when that is a
// text; a failed check inside the expression is no exception of the
// expression's and ends the case as it would elsewhere.

// What is expected: a type as the check names it (null: any), a text (null:
// any), or nothing thrown.
struct ThrowExpectation {
    const char* type = nullptr;
    const std::string_view* text = nullptr;
    bool nothing = false;
};

// The expression of a check, called through a plain function so that the
// machinery is compiled once.
struct ThrowingCall {
    void (*call)(const void* body);
    const void* body;
};

template <class Body>
ThrowingCall throwing_call(const Body& body) {
    return {[](const void* called) { (*static_cast<const Body*>(called))(); }, &body};
}

// Calls `expression` and answers the failure message when what it threw
// does not meet `expected` (whose type is not checked here: it is "any"),
// else the empty text, which no failure message is.
std::string unmet_throw(ThrowingCall expression, const char* expression_text, ThrowExpectation expected);

// The failure message for `expected` when nothing was thrown.
std::string nothing_thrown_message(const char* expression_text, ThrowExpectation expected);

// Inside a handler: whether the exception being handled has the text, and
// the failure message naming it. Both let a failed check and the unwinding
// that ends a thread go on.
bool current_exception_has_text(std::string_view text);
std::string current_exception_message(const char* expression_text, ThrowExpectation expected);

// Calls the expression and answers the failure message unless it threw a
// `Type`, whose text is `*expected.text` when there is one; else the empty text.
template <class Type, class Body>
std::string unmet_typed_throw(const Body& body, const char* expression_text, ThrowExpectation expected) {
    try {
        body();
    } catch (const Type&) {
        if (!expected.text || current_exception_has_text(*expected.text)) return {};
        return current_exception_message(expression_text, expected);
    } catch (...) {
        return current_exception_message(expression_text, expected);
    }
    return nothing_thrown_message(expression_text, expected);
}

}  // namespace runner::engine
