#pragma once

#include <string_view>

#include "runner/vocabulary/source_location.hpp"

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

// Calls `expression` and raises (`fatal`) or records a failure when what it
// throws does not meet `expected`, whose type is not checked here (it is any).
void check_throw(bool fatal, SourceLocation where, ThrowingCall expression, const char* expression_text,
                 ThrowExpectation expected);

// Inside a handler of the expression's exception: raises or records a
// failure unless its type was the expected one and its text, when one is
// expected, is that text. Lets a failed check and the unwinding that ends a
// thread go on.
void check_caught(bool fatal, SourceLocation where, const char* expression_text, ThrowExpectation expected,
                  bool type_matched);

// The failure for `expected` when the expression threw nothing.
void fail_nothing_thrown(bool fatal, SourceLocation where, const char* expression_text, ThrowExpectation expected);

// check_throw for an expected type, whose handler only the caller can write.
template <class Type, class Body>
void check_typed_throw(bool fatal, SourceLocation where, const Body& body, const char* expression_text,
                       ThrowExpectation expected) {
    try {
        body();
    } catch (const Type&) {
        check_caught(fatal, where, expression_text, expected, true);
        return;
    } catch (...) {
        check_caught(fatal, where, expression_text, expected, false);
        return;
    }
    fail_nothing_thrown(fatal, where, expression_text, expected);
}

}  // namespace runner::engine
