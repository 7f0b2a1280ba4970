#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/result.hpp"
#include "runner/vocabulary/source_location.hpp"

namespace runner::engine {

// What a failing check raises. It deliberately does not derive from
// std::exception, so that case code catching std::exception cannot swallow a
// failed check.
struct CaseFailure {
    std::string message;
    SourceLocation where;
};

// Writes the failure text for `message` raised at `where` (into the raising
// thread's capture buffer, else to standard error) and raises CaseFailure.
[[noreturn]] void raise_failure(std::string message, SourceLocation where);

// Ends the case with `message`.
[[noreturn]] inline void fail_case(std::string message,
                                   SourceLocation where = SourceLocation::current()) {
    raise_failure(std::move(message), where);
}

// Fails with "assertion failed: " and the condition's source text when `condition` is false.
inline void assert_true(bool condition, std::string_view condition_text,
                        SourceLocation where = SourceLocation::current()) {
    if (!condition) raise_failure("assertion failed: " + std::string(condition_text), where);
}

// The three-line message of a failed equality check.
std::string equality_failure_message(std::optional<std::string_view> message, const std::string& left,
                                     const std::string& right);

// The debug form of a value that a check shows. A type without one stops the
// build here, with the assertion's text as the first error, rather than
// reaching some other form through a conversion.
template <class T>
std::string checked_value_form(const T& value) {
    static_assert(HasDebugForm<T>,
                  "a value given to RUNNER_ASSERT_EQ has no debug form: declare "
                  "`std::string debug_form(const T&)` in the namespace of its type");
    if constexpr (HasDebugForm<T>) {
        return debug_form(value);
    } else {
        return {};
    }
}

// Fails when actual != expected, showing both in their debug forms.
template <class Actual, class Expected>
void assert_equal(const Actual& actual, const Expected& expected,
                  SourceLocation where = SourceLocation::current()) {
    if (!(actual == expected))
        raise_failure(
            equality_failure_message(std::nullopt, checked_value_form(actual), checked_value_form(expected)),
            where);
}

template <class Actual, class Expected>
void assert_equal(const Actual& actual, const Expected& expected, std::string_view message,
                  SourceLocation where = SourceLocation::current()) {
    if (!(actual == expected))
        raise_failure(equality_failure_message(message, checked_value_form(actual), checked_value_form(expected)),
                      where);
}

// The fixed sentence that require_ok puts before an error's debug description.
inline constexpr std::string_view require_ok_sentence = "a success value was required, but the result holds an error";

// The value of `result`, or a failure naming its error. The error type needs a
// debug_text overload that ADL finds.
template <class T, class E>
T require_ok(Result<T, E> result, SourceLocation where = SourceLocation::current()) {
    if (!result) raise_failure(std::string(require_ok_sentence) + ": " + debug_text(result.error()), where);
    return std::move(result).value();
}

template <class E>
void require_ok(Result<void, E> result, SourceLocation where = SourceLocation::current()) {
    if (!result) raise_failure(std::string(require_ok_sentence) + ": " + debug_text(result.error()), where);
}

// The value of `result`, or a failure with `context`, ": " and the error's debug description.
template <class T, class E>
T expect_ok(Result<T, E> result, std::string_view context,
            SourceLocation where = SourceLocation::current()) {
    if (!result) raise_failure(std::string(context) + ": " + debug_text(result.error()), where);
    return std::move(result).value();
}

}  // namespace runner::engine
