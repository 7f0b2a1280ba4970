#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runner/engine/value_comparison.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/source_location.hpp"
#include "runner/vocabulary/value_form.hpp"

namespace runner {
// Defined in runner/vocabulary/result.hpp, which whoever holds a Result has included.
template <class T, class E>
class Result;
}  // namespace runner

namespace runner::engine {

// What a failing check raises. It deliberately does not derive from
// std::exception, so that case code catching std::exception cannot swallow a
// failed check.
struct CaseFailure {
    std::string message;
    SourceLocation where;
};

// What RUNNER_SKIP raises to end its case as ignored; not a std::exception,
// for the reason CaseFailure is not.
struct CaseSkip {
    std::string reason;
};

// Ends the running case as ignored, with `reason` as its ignore reason.
[[noreturn]] void skip_case(std::string reason);

// Writes the failure text for `message` raised at `where` (into the raising
// thread's capture buffer, else to standard error) and raises CaseFailure.
// On a thread a case started, the case's failure is recorded first: the
// raised value only ends that thread's function (engine/started_threads.hpp).
[[noreturn]] void raise_failure(std::string message, SourceLocation where);

// The failure of a non-fatal check: writes the failure text as raise_failure
// does and records the failure for the case running on this thread, or for
// the case that started this thread, which goes on and fails at its end. On
// a thread that belongs to no case there is nothing to record into, and it
// raises as raise_failure does, so that no failure goes unseen.
void record_failure(std::string message, SourceLocation where);

// Ends the case with `message`.
[[noreturn]] void fail_case(std::string message, SourceLocation where = SourceLocation::current());

// The failure of assert_true, out of line so that a file of cases compiles no
// text handling for each check it holds.
[[noreturn]] void raise_assertion_failure(std::string_view condition_text, SourceLocation where);
// As above for the text that RUNNER_ASSERT writes, a literal: a file of cases
// then makes no string_view of its own.
[[noreturn]] void raise_assertion_failure(const char* condition_text, SourceLocation where);

// Fails with "assertion failed: " and the condition's source text when `condition` is false.
inline void assert_true(bool condition, std::string_view condition_text,
                        SourceLocation where = SourceLocation::current()) {
    if (!condition) raise_assertion_failure(condition_text, where);
}

// The message of a failed condition: "assertion failed: " and the condition
// as written, then ": " and `*message` when there is one. A condition's text
// as the checks' macros take it holds the message too, after the last comma
// outside brackets and quotes, which is left out when there is a message.
std::string assertion_failure_message(const char* condition_text, const std::string_view* message);

// As above for a condition that is one comparison, followed by its two
// values on the "  left: " and " right: " lines.
std::string decomposed_failure_message(const char* condition_text, const std::string_view* message,
                                       const std::string& left, const std::string& right);

// The three-line message of a failed check of two values: "assertion `",
// the condition, "` failed", ": " and `*message` when there is one (a null
// `message` is none, which an empty one is not), then the "  left: " and
// " right: " lines.
std::string two_value_failure_message(std::string_view condition, const std::string_view* message,
                                      const std::string& left, const std::string& right);

// two_value_failure_message for the condition "left RELATION right".
std::string comparison_failure_message(std::string_view relation, const std::string_view* message,
                                       const std::string& left, const std::string& right);

// The message of a failed equality check: comparison_failure_message with "==".
std::string equality_failure_message(const std::string_view* message, const std::string& left,
                                     const std::string& right);

// The value form of a value that a check shows; a value that no form
// reaches is shown by a placeholder that names its type.
template <class T>
std::string checked_value_form(const T& value) {
    return value_form(value);
}

// A value that a failure shows, and the function that shows it: a condition's
// failure goes out of line with these, so that a file of cases compiles no
// text handling for its conditions.
struct ShownValue {
    const void* value;
    std::string (*show)(const void* value);
};

template <class T>
std::string show_value(const void* value) {
    return checked_value_form(*static_cast<const T*>(value));
}

template <class T>
ShownValue shown(const T& value) {
    return {&value, &show_value<T>};
}

// Raises (`fatal`) or records the failure of a condition, with
// assertion_failure_message's text, or decomposed_failure_message's for a
// condition of one comparison, whose values are `left` and `right`.
void fail_condition(bool fatal, SourceLocation where, const char* condition_text, const std::string_view* message);
void fail_comparison(bool fatal, SourceLocation where, const char* condition_text, const std::string_view* message,
                     ShownValue left, ShownValue right);

// The unified diff from `right` to `left` shown under a failed equality of
// two texts when either has more than one line, else nothing.
std::string text_difference(std::string_view left, std::string_view right);

// The line naming where two ranges first differ.
std::string element_difference(std::size_t index, const std::string& left, const std::string& right);
std::string length_difference(std::size_t index, std::size_t left_size, std::size_t right_size);

// The requirements below are named one by one, each written as the
// formatter lays it out: clang-format 14 mangles a requires expression that
// stands between && operators.
template <class T>
concept ContainerOfBytes = requires {
    typename T::allocator_type;
    requires std::same_as<typename T::value_type, std::uint8_t>;
};

template <class T>
concept CharacterSequence = requires {
    typename T::traits_type;
};

template <class T>
concept HashedContainer = requires {
    typename T::hasher;
};

template <class Left, class Right>
concept ElementsCompare = requires(const Left& left, const Right& right) {
    *std::begin(left) == *std::begin(right);
};

// Byte sequences (runner::Bytes): containers of std::uint8_t that are not texts.
template <class T>
concept ByteSequence = ContainerOfBytes<T> && !CharacterSequence<T>;

// Ranges whose elements are compared in order: not the unordered containers,
// whose equality ignores order, and not byte sequences, whose failed equality
// stays the three lines of the golden cases' output checks.
template <class Left, class Right>
concept OrderedRangePair = WalkableRange<Left> && WalkableRange<Right> && !ByteSequence<Left> && !ByteSequence<Right> &&
                           !HashedContainer<Left> && !HashedContainer<Right> && ElementsCompare<Left, Right>;

// What a failed equality adds below its left and right lines: a diff of
// multi-line texts, or where two ranges first differ.
template <class Left, class Right>
std::string equality_details(const Left& left, const Right& right) {
    if constexpr (TextValue<Left> && TextValue<Right>) {
        if (is_null_text(left) || is_null_text(right)) return {};
        return text_difference(std::string_view(left), std::string_view(right));
    } else if constexpr (OrderedRangePair<Left, Right>) {
        auto left_at = std::begin(left);
        auto right_at = std::begin(right);
        std::size_t index = 0;
        for (; left_at != std::end(left) && right_at != std::end(right); ++left_at, ++right_at, ++index) {
            if (!Equal::holds(*left_at, *right_at)) {
                const RangeElement<Left>& left_element = *left_at;
                const RangeElement<Right>& right_element = *right_at;
                return element_difference(index, checked_value_form(left_element), checked_value_form(right_element));
            }
        }
        if (left_at == std::end(left) && right_at == std::end(right)) return {};
        std::size_t left_size = index, right_size = index;
        for (; left_at != std::end(left); ++left_at) ++left_size;
        for (; right_at != std::end(right); ++right_at) ++right_size;
        return length_difference(index, left_size, right_size);
    } else {
        return {};
    }
}

// The message of a failed equality of actual and expected.
template <class Actual, class Expected>
std::string equality_message(const Actual& actual, const Expected& expected, const std::string_view* message) {
    return equality_failure_message(message, checked_value_form(actual), checked_value_form(expected)) +
           equality_details(actual, expected);
}

// Fails unless actual equals expected (compared as Equal compares them),
// showing both in their value forms, and what
// equality_details adds. Each check raises from its own frame, which a
// backtrace then shows first.
template <class Actual, class Expected>
void assert_equal(const Actual& actual, const Expected& expected, SourceLocation where = SourceLocation::current()) {
    if (!Equal::holds(actual, expected)) raise_failure(equality_message(actual, expected, nullptr), where);
}

template <class Actual, class Expected>
void assert_equal(const Actual& actual, const Expected& expected, std::string_view message,
                  SourceLocation where = SourceLocation::current()) {
    if (!Equal::holds(actual, expected)) raise_failure(equality_message(actual, expected, &message), where);
}

// The failures of require_ok and expect_ok, out of line as the assertion's
// is: a fixed sentence, or `context`, then ": " and `error_text`, the error in
// its value form.
[[noreturn]] void raise_required_error(const std::string& error_text, SourceLocation where);
[[noreturn]] void raise_context_error(std::string_view context, const std::string& error_text, SourceLocation where);

// The value form of a result's error, found as a checked value's is.
template <class E>
std::string checked_error_form(const E& error) {
    return value_form(error);
}

// The value of `result`, or a failure showing its error in its value form.
template <class T, class E>
T require_ok(Result<T, E> result, SourceLocation where = SourceLocation::current()) {
    if (!result) raise_required_error(checked_error_form(result.error()), where);
    return std::move(result).value();
}

template <class E>
void require_ok(Result<void, E> result, SourceLocation where = SourceLocation::current()) {
    if (!result) raise_required_error(checked_error_form(result.error()), where);
}

// The value of `result`, or a failure with `context`, ": " and the error in its value form.
template <class T, class E>
T expect_ok(Result<T, E> result, std::string_view context, SourceLocation where = SourceLocation::current()) {
    if (!result) raise_context_error(context, checked_error_form(result.error()), where);
    return std::move(result).value();
}

}  // namespace runner::engine
