#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runner/engine/comparison_checks.hpp"
#include "runner/engine/failure.hpp"
#include "runner/vocabulary/source_location.hpp"

namespace runner::engine {

// The checks of a case, bound to the position of the macro that names them.
// The check macros are object-like (RUNNER_ASSERT_EQ expands to
// `CheckSite{...}.assert_equal` and the user's arguments follow), so that the
// position is that of the check's first character under every compiler
// (runner/runner.hpp says where a macro's positions come from).
struct CheckSite {
    SourceLocation where;

    void assert_that(bool condition, const char* condition_text) const {
        if (!condition) raise_assertion_failure(condition_text, where);
    }

    template <class... Arguments>
    void assert_equal(const Arguments&... arguments) const {
        engine::assert_equal(arguments..., where);
    }

    template <class Relation, class... Arguments>
    void assert_relation(const Arguments&... arguments) const {
        engine::assert_relation<Relation>(arguments..., where);
    }

    template <class... Arguments>
    void assert_near(const Arguments&... arguments) const {
        engine::assert_near(arguments..., where);
    }

    template <class... Arguments>
    void assert_contains(const Arguments&... arguments) const {
        engine::assert_contains(arguments..., where);
    }

    template <class ResultType>
    decltype(auto) require_ok(ResultType&& result) const {
        return engine::require_ok(std::forward<ResultType>(result), where);
    }

    template <class ResultType>
    decltype(auto) expect_ok(ResultType&& result, std::string_view context) const {
        return engine::expect_ok(std::forward<ResultType>(result), context, where);
    }

    [[noreturn]] void fail(std::string message) const { engine::fail_case(std::move(message), where); }
};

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
