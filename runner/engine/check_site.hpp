#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runner/engine/comparison_checks.hpp"
#include "runner/engine/decomposed_condition.hpp"
#include "runner/engine/exception_checks.hpp"
#include "runner/engine/failure.hpp"
#include "runner/vocabulary/source_location.hpp"

namespace runner::engine {

// The checks of a case, bound to the position of the macro that names them.
// The check macros are object-like (RUNNER_ASSERT_EQ expands to
// `CheckSite{...}.assert_equal` and the user's arguments follow), so that the
// position is that of the check's first character under every compiler
// (runner/runner.hpp says where a macro's positions come from). A fatal site
// raises its failure and ends the case; a non-fatal one records it and the
// case goes on (record_failure).
template <bool Fatal>
struct BasicCheckSite {
    SourceLocation where;

    void fail(std::string message) const {
        if constexpr (Fatal) {
            raise_failure(std::move(message), where);
        } else {
            record_failure(std::move(message), where);
        }
    }

    // A condition as Decomposer made it: one comparison, its first operand
    // alone, or what C++ made of a condition of other operators.
    template <class Left, class Right>
    void assert_that(const Comparison<Left, Right>& condition, const char* condition_text) const {
        if (!condition.holds)
            fail_comparison(Fatal, where, condition_text, nullptr, shown(condition.left), shown(condition.right));
    }
    template <class Left, class Right>
    void assert_that(const Comparison<Left, Right>& condition, std::string_view message,
                     const char* condition_text) const {
        if (!condition.holds)
            fail_comparison(Fatal, where, condition_text, &message, shown(condition.left), shown(condition.right));
    }
    template <class Value>
    void assert_that(const Operand<Value>& condition, const char* condition_text) const {
        if (!static_cast<bool>(condition.value)) fail_condition(Fatal, where, condition_text, nullptr);
    }
    template <class Value>
    void assert_that(const Operand<Value>& condition, std::string_view message, const char* condition_text) const {
        if (!static_cast<bool>(condition.value)) fail_condition(Fatal, where, condition_text, &message);
    }
    void assert_that(bool condition, const char* condition_text) const {
        if (!condition) fail_condition(Fatal, where, condition_text, nullptr);
    }
    void assert_that(bool condition, std::string_view message, const char* condition_text) const {
        if (!condition) fail_condition(Fatal, where, condition_text, &message);
    }

    // A second argument that is no text: a value, which C++ would otherwise
    // take as the right operand of a comma.
    template <class Condition, class Message>
        requires(!std::is_convertible_v<const Message&, std::string_view>)
    void assert_that(const Condition&, const Message&, const char*) const {
        static_assert(sizeof(Message) == 0,
                      "RUNNER_ASSERT and RUNNER_CHECK take a condition and, optionally, a message text after it");
    }

    template <class Actual, class Expected>
    void assert_equal(const Actual& actual, const Expected& expected) const {
        if (!Equal::holds(actual, expected)) fail(equality_message(actual, expected, nullptr));
    }
    template <class Actual, class Expected>
    void assert_equal(const Actual& actual, const Expected& expected, std::string_view message) const {
        if (!Equal::holds(actual, expected)) fail(equality_message(actual, expected, &message));
    }

    template <class Relation, class Left, class Right>
    void assert_relation(const Left& left, const Right& right) const {
        if (!Relation::holds(left, right)) fail(relation_message<Relation>(left, right, nullptr));
    }
    template <class Relation, class Left, class Right>
    void assert_relation(const Left& left, const Right& right, std::string_view message) const {
        if (!Relation::holds(left, right)) fail(relation_message<Relation>(left, right, &message));
    }

    template <class Left, class Right, class Tolerance>
    void assert_near(const Left& left, const Right& right, const Tolerance& tolerance) const {
        if (!is_near(left, right, tolerance)) fail(nearness_message(left, right, tolerance, nullptr));
    }
    template <class Left, class Right, class Tolerance>
    void assert_near(const Left& left, const Right& right, const Tolerance& tolerance, std::string_view message) const {
        if (!is_near(left, right, tolerance)) fail(nearness_message(left, right, tolerance, &message));
    }

    template <class Haystack, class Needle>
    void assert_contains(const Haystack& haystack, const Needle& needle) const {
        if (!holds_part(haystack, needle)) fail(containment_message(haystack, needle, nullptr));
    }
    template <class Haystack, class Needle>
    void assert_contains(const Haystack& haystack, const Needle& needle, std::string_view message) const {
        if (!holds_part(haystack, needle)) fail(containment_message(haystack, needle, &message));
    }

    // The expression checks: `body` calls the expression.
    template <class Body>
    void assert_throws(const Body& body, const char* expression_text) const {
        check_throw(Fatal, where, throwing_call(body), expression_text, {});
    }
    template <class Body>
    void assert_throws_with(const Body& body, const char* expression_text, std::string_view text) const {
        check_throw(Fatal, where, throwing_call(body), expression_text, {.text = &text});
    }
    template <class Type, class Body>
    void assert_throws_as(const Body& body, const char* expression_text, const char* type_text) const {
        check_typed_throw<Type>(Fatal, where, body, expression_text, {.type = type_text});
    }
    template <class Type, class Body>
    void assert_throws_with_as(const Body& body, const char* expression_text, std::string_view text,
                               const char* type_text) const {
        check_typed_throw<Type>(Fatal, where, body, expression_text, {.type = type_text, .text = &text});
    }
    template <class Body>
    void assert_nothrow(const Body& body, const char* expression_text) const {
        check_throw(Fatal, where, throwing_call(body), expression_text, {.nothing = true});
    }

    template <class ResultType>
    decltype(auto) require_ok(ResultType&& result) const {
        return engine::require_ok(std::forward<ResultType>(result), where);
    }

    template <class ResultType>
    decltype(auto) expect_ok(ResultType&& result, std::string_view context) const {
        return engine::expect_ok(std::forward<ResultType>(result), context, where);
    }

    [[noreturn]] void fail_case(std::string message) const { engine::fail_case(std::move(message), where); }
};

using CheckSite = BasicCheckSite<true>;
using NonFatalCheckSite = BasicCheckSite<false>;

// A suite's own check bound to a position: calling it with the check's
// arguments calls `check(arguments..., where)`, or for a member function
// `(object.*check)(other arguments..., where)` with the object first. A
// suite's check macros stay object-like for the reason above:
//     #define MY_CHECK ::runner::located(&my_check, ::runner::SourceLocation::current())
//     using runner::golden::GoldenFolder;
//     #define CHECK_STDOUT ::runner::located(&GoldenFolder::check_stdout, ::runner::SourceLocation::current())
//     CHECK_STDOUT(folder, run, "key");
// A check called as a plain function, its position a default argument, names
// the call's opening parenthesis under Clang and its first character under GCC.
template <class Check>
struct Located {
    Check check;
    SourceLocation where;

    template <class... Arguments>
        requires(!std::is_member_function_pointer_v<Check>)
    decltype(auto) operator()(Arguments&&... arguments) const {
        return check(std::forward<Arguments>(arguments)..., where);
    }

    template <class Object, class... Arguments>
        requires std::is_member_function_pointer_v<Check>
    decltype(auto) operator()(Object&& object, Arguments&&... arguments) const {
        if constexpr (std::is_pointer_v<std::remove_cvref_t<Object>>) {
            return ((*object).*check)(std::forward<Arguments>(arguments)..., where);
        } else {
            return (std::forward<Object>(object).*check)(std::forward<Arguments>(arguments)..., where);
        }
    }
};

template <class Check>
Located<Check> located(Check check, SourceLocation where) {
    return {check, where};
}

}  // namespace runner::engine
