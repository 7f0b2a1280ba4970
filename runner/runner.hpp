#pragma once

// Declaring cases and checking values: RUNNER_CASE, RUNNER_TABLE_CASE and
// RUNNER_ROW, RUNNER_TEMPLATE_CASE, RUNNER_FIXTURE_CASE, with the case attributes, the RUNNER_ASSERT checks and their
// non-fatal RUNNER_CHECK forms, and the context RUNNER_INFO and
// RUNNER_CAPTURE add to failures, RUNNER_SECTION and RUNNER_SKIP. A suite
// hands its cases to the runner through runner/run_suite.hpp, or links
// runner::main, whose main does.

#include "runner/engine/case_attributes.hpp"
#include "runner/engine/case_registration.hpp"
#include "runner/engine/check_site.hpp"
#include "runner/engine/comparison_checks.hpp"
#include "runner/engine/failure.hpp"
#include "runner/engine/scoped_context.hpp"
#include "runner/engine/section.hpp"
#include "runner/vocabulary/source_location.hpp"

namespace runner {

using engine::assert_equal;
using engine::assert_true;
using engine::CaseDescriptor;
using engine::CaseEntry;
using engine::CaseKind;
using engine::expect_ok;
using engine::fail_case;
using engine::ignore;
using engine::located;
using engine::PanicExpectation;
using engine::require_ok;
using engine::returns_message;
using engine::returns_status;
using engine::should_panic;
using engine::suite;
using engine::TableRow;

}  // namespace runner

// Reaching the end of a function that returns a value is an error from here
// to the end of the file. A case body cannot be followed by text of the
// macro's own, so there is no place to restore the earlier setting.
#define RUNNER_RETURN_TYPE_IS_AN_ERROR _Pragma("GCC diagnostic error \"-Wreturn-type\"")

// Declares the case `name` and registers it while the program starts; its
// body follows in braces. Attributes may follow the name: runner::ignore() or
// runner::ignore("reason"), runner::should_panic() or
// runner::should_panic("required text"), a runner::CaseKind (Unit when none
// is given), runner::suite("name"), which names the case "name::<case>", and
// runner::returns_status or runner::returns_message for a body
// that returns a termination status or a failure message (a
// std::optional<std::string>, for which the file includes <optional>) instead
// of nothing.
//
//     RUNNER_CASE(parses_an_empty_line, runner::CaseKind::Integration) {
//         RUNNER_ASSERT_EQ(parse(""), Parsed{});
//     }
//
// The case's position is that of its name, which must follow the opening
// parenthesis directly, on the same line as the attributes and the closing
// parenthesis: a declaration wrapped onto later lines does not compile under
// Clang and is recorded at the wrong position under GCC (why: below).
//
// A body that returns a value (runner::returns_status, runner::returns_message)
// and can reach its end without returning one does not compile: from the
// first case of a file on, GCC's and Clang's -Wreturn-type is an error for
// the rest of that file, whatever the build's warning flags (only -w, which
// silences every diagnostic, lets it through). Such a body would otherwise
// hand the runner an undefined value.

// Where a macro's positions come from, for every macro of this file and of
// runner/bench.hpp. Under Clang a position taken inside a function-like
// macro's expansion is that of the macro's closing parenthesis; under GCC
// every position taken inside a macro is on the line of the macro's name.
// So RUNNER_CASE, RUNNER_BENCH, RUNNER_ROW and the checks are object-like
// macros that take their position first, at their own first character, and
// hand over to a function-like one for the name, the attributes or the
// check's arguments. RUNNER_CASE_NAMED_ takes the line once more: under Clang
// that is the closing parenthesis's line, and when it differs from the
// macro's own the name may stand on a later line than the one recorded, so the
// declaration is refused. Under GCC both are the macro's line, and a name
// wrapped onto the next line cannot be told apart from one that follows the
// parenthesis directly: it is recorded on the macro's line, just after the
// parenthesis.
#define RUNNER_ONE_LINE_MESSAGE_(macro)                                              \
    "write " macro                                                                   \
    "( with the name, the attributes and the closing parenthesis on one line, "      \
    "so that the position recorded is the name's; keep formatters from wrapping it " \
    "(clang-format: WhitespaceSensitiveMacros)"

#define RUNNER_CASE                                                                            \
    RUNNER_RETURN_TYPE_IS_AN_ERROR                                                             \
    static constexpr ::runner::engine::MacroSite<::runner::SourceLocation::current().line(),   \
                                                 ::runner::SourceLocation::current().column()> \
        RUNNER_CASE_NAMED_
#define RUNNER_CASE_NAMED_(name, ...)                                                                                  \
    runner_case_site_##name{};                                                                                         \
    static_assert(decltype(runner_case_site_##name)::line == ::runner::SourceLocation::current().line(),               \
                  RUNNER_ONE_LINE_MESSAGE_("RUNNER_CASE"));                                                            \
    static decltype(::runner::engine::case_body_result(__VA_ARGS__)) name();                                           \
    static constexpr ::runner::engine::CaseDeclaration runner_case_declaration_##name =                                \
        runner_case_site_##name.declaration(#name, ::runner::SourceLocation::current().file_name(),                    \
                                            sizeof("RUNNER_CASE") - 1);                                                \
    static const ::runner::engine::CaseRegistration runner_case_registration_##name(runner_case_declaration_##name,    \
                                                                                    &name __VA_OPT__(, ) __VA_ARGS__); \
    static decltype(::runner::engine::case_body_result(__VA_ARGS__)) name()

// Declares the table case `name` over `rows`: one case per row, named after
// the case and the row as "<name>::<row name>", positioned at the row's name,
// and listed, filtered, shuffled and reported like any case. Two rows of one
// name stop the suite at its start, as two cases of one name do. The rows are
// a range of rows made with RUNNER_ROW, defined before the declaration in the
// same file (so that they exist when the cases are registered); the body gets
// a row's value as `row`. Attributes follow `rows` and apply to every row.
//
//     struct Sum { int a, b, total; };
//     static const std::vector sums = {
//         RUNNER_ROW("zeros", Sum{0, 0, 0}),
//         RUNNER_ROW("negative", Sum{-2, 1, -1}),
//     };
//     RUNNER_TABLE_CASE(adds, sums) { RUNNER_ASSERT_EQ(row.a + row.b, row.total); }
//
// gives the cases adds::negative and adds::zeros.
#define RUNNER_TABLE_CASE(name, rows, ...)                                            \
    RUNNER_RETURN_TYPE_IS_AN_ERROR                                                    \
    static decltype(::runner::engine::case_body_result(__VA_ARGS__)) name(            \
        const ::runner::engine::RowValue<decltype(rows)>& row);                       \
    static const ::runner::engine::TableRegistration runner_case_registration_##name( \
        #name, rows, &name __VA_OPT__(, ) __VA_ARGS__);                               \
    static decltype(::runner::engine::case_body_result(__VA_ARGS__)) name(            \
        [[maybe_unused]] const ::runner::engine::RowValue<decltype(rows)>& row)

// Declares the case `name` whose body runs as a member function of a fresh
// object of a class derived from `Fixture`, so that it reaches the fixture's
// public and protected members. Set-up is the fixture's constructor,
// tear-down its destructor, which runs also when the body fails; a failure in
// either fails the case with its text (a destructor that may fail is declared
// noexcept(false), as any destructor that throws must be). Attributes follow
// the name, as for RUNNER_CASE.
//
//     struct Database { Database() : rows(load()) {} std::vector<Row> rows; };
//     RUNNER_FIXTURE_CASE(Database, holds_rows) { RUNNER_ASSERT(!rows.empty()); }
//
// Written on one line, as RUNNER_CASE is, with one space between the comma
// after the fixture and the name (as clang-format writes it), since the
// name's position is counted from the macro's.
#define RUNNER_FIXTURE_CASE                                                                    \
    RUNNER_RETURN_TYPE_IS_AN_ERROR                                                             \
    static constexpr ::runner::engine::MacroSite<::runner::SourceLocation::current().line(),   \
                                                 ::runner::SourceLocation::current().column()> \
        RUNNER_FIXTURE_CASE_NAMED_
#define RUNNER_FIXTURE_CASE_NAMED_(Fixture, name, ...)                                                                 \
    runner_case_site_##name{};                                                                                         \
    static_assert(decltype(runner_case_site_##name)::line == ::runner::SourceLocation::current().line(),               \
                  RUNNER_ONE_LINE_MESSAGE_("RUNNER_FIXTURE_CASE"));                                                    \
    namespace {                                                                                                        \
    struct runner_fixture_case_##name final : Fixture {                                                                \
        decltype(::runner::engine::case_body_result(__VA_ARGS__)) runner_body();                                       \
    };                                                                                                                 \
    }                                                                                                                  \
    static decltype(::runner::engine::case_body_result(__VA_ARGS__)) name() {                                          \
        return ::runner::engine::run_fixture_case<runner_fixture_case_##name>();                                       \
    }                                                                                                                  \
    static constexpr ::runner::engine::CaseDeclaration runner_case_declaration_##name =                                \
        runner_case_site_##name.declaration(#name, ::runner::SourceLocation::current().file_name(),                    \
                                            sizeof("RUNNER_FIXTURE_CASE" #Fixture ", ") - 1);                          \
    static const ::runner::engine::CaseRegistration runner_case_registration_##name(runner_case_declaration_##name,    \
                                                                                    &name __VA_OPT__(, ) __VA_ARGS__); \
    decltype(::runner::engine::case_body_result(__VA_ARGS__)) runner_fixture_case_##name::runner_body()

// Declares the template case `name`: one case per type of `types`, named
// "<name>::<type as written>" (name::<int>, name::<std::map<int, long>>),
// positioned at the name, and listed, filtered and reported like any case.
// The body names the type `T` (any identifier given there).
//
//     RUNNER_TEMPLATE_CASE(starts_empty, T, std::string, std::vector<int>) { RUNNER_ASSERT(T{}.empty()); }
//
// Written on one line, as RUNNER_CASE is.
#define RUNNER_TEMPLATE_CASE                                                                   \
    RUNNER_RETURN_TYPE_IS_AN_ERROR                                                             \
    static constexpr ::runner::engine::MacroSite<::runner::SourceLocation::current().line(),   \
                                                 ::runner::SourceLocation::current().column()> \
        RUNNER_TEMPLATE_CASE_NAMED_
#define RUNNER_TEMPLATE_CASE_NAMED_(name, T, ...)                                                        \
    runner_case_site_##name{};                                                                           \
    static_assert(decltype(runner_case_site_##name)::line == ::runner::SourceLocation::current().line(), \
                  RUNNER_ONE_LINE_MESSAGE_("RUNNER_TEMPLATE_CASE"));                                     \
    template <class T>                                                                                   \
    static void name();                                                                                  \
    static const ::runner::engine::TemplateRegistration<__VA_ARGS__> runner_case_registration_##name(    \
        runner_case_site_##name.declaration(#name, ::runner::SourceLocation::current().file_name(),      \
                                            sizeof("RUNNER_TEMPLATE_CASE") - 1),                         \
        #__VA_ARGS__, [](auto runner_type) { return &name<typename decltype(runner_type)::type>; });     \
    template <class T>                                                                                   \
    static void name()

// One row of a table case: its name, a string literal that must follow the
// opening parenthesis directly, then its value. Object-like, as RUNNER_CASE
// is (see where a macro's positions come from, above).
#define RUNNER_ROW \
    ::runner::engine::RowSite{::runner::SourceLocation::current(), sizeof("RUNNER_ROW") - 1}.row RUNNER_ROW_NAMED_
#define RUNNER_ROW_NAMED_(name, ...) (name, sizeof(#name) - 1, __VA_ARGS__)

// The checks, as macros so that a failure names the position of the check's
// first character and RUNNER_ASSERT can show its condition as written. Each
// expands to a call on a check site; the check's arguments follow it. Every
// RUNNER_ASSERT form ends the case at its first failure; its RUNNER_CHECK
// form records the failure and lets the case go on, which then fails at its
// end with every failed check in its failure text, in order.
#define RUNNER_FATAL_SITE_ \
    ::runner::engine::CheckSite { ::runner::SourceLocation::current() }
#define RUNNER_NON_FATAL_SITE_ \
    ::runner::engine::NonFatalCheckSite { ::runner::SourceLocation::current() }

// RUNNER_ASSERT(condition) or RUNNER_ASSERT(condition, message): fails with
// "assertion failed: ", the condition's text and ": " and the message when
// there is one, when the condition is false. A condition that is one
// comparison (==, !=, <, <=, >, >=) adds its two values on a "  left: " and a
// " right: " line, compared as the checks of two values compare them.
#define RUNNER_ASSERT RUNNER_FATAL_SITE_.assert_that RUNNER_CONDITION_
#define RUNNER_CHECK RUNNER_NON_FATAL_SITE_.assert_that RUNNER_CONDITION_
#define RUNNER_CONDITION_(...) (::runner::engine::Decomposer{} <=> __VA_ARGS__, #__VA_ARGS__)

// The checks of two values fail with "assertion `left OP right` failed", ": "
// and the message when one is given as a last argument, then the values on a
// "  left: " and a " right: " line, each in its debug form (runner/vocabulary/
// debug_form.hpp), else through its operator<<, else by parts: optional(5) or
// nullopt, (1, "a") for a pair or tuple, [1, 2, 3] for a range; a value that
// none of these reaches is shown as its type's name in angle brackets. Every
// check compares integers by value, whatever their signedness (-1 < 1u
// holds, -1 == 4294967295u does not), and C strings and character arrays as
// the texts they are shown as.

// RUNNER_ASSERT_EQ(actual, expected) or RUNNER_ASSERT_EQ(actual, expected, message).
// Two ranges that differ add the line " first difference at index I: left X,
// right Y" (or the two lengths, where one range ends first); two texts of which
// either has more than one line add a unified diff from expected to actual.
#define RUNNER_ASSERT_EQ RUNNER_FATAL_SITE_.assert_equal
#define RUNNER_CHECK_EQ RUNNER_NON_FATAL_SITE_.assert_equal

// Comparisons: RUNNER_ASSERT_LT(left, right) fails unless left < right, and so on.
#define RUNNER_ASSERT_NE RUNNER_FATAL_SITE_.assert_relation<::runner::engine::NotEqual>
#define RUNNER_ASSERT_LT RUNNER_FATAL_SITE_.assert_relation<::runner::engine::Less>
#define RUNNER_ASSERT_LE RUNNER_FATAL_SITE_.assert_relation<::runner::engine::LessOrEqual>
#define RUNNER_ASSERT_GT RUNNER_FATAL_SITE_.assert_relation<::runner::engine::Greater>
#define RUNNER_ASSERT_GE RUNNER_FATAL_SITE_.assert_relation<::runner::engine::GreaterOrEqual>
#define RUNNER_CHECK_NE RUNNER_NON_FATAL_SITE_.assert_relation<::runner::engine::NotEqual>
#define RUNNER_CHECK_LT RUNNER_NON_FATAL_SITE_.assert_relation<::runner::engine::Less>
#define RUNNER_CHECK_LE RUNNER_NON_FATAL_SITE_.assert_relation<::runner::engine::LessOrEqual>
#define RUNNER_CHECK_GT RUNNER_NON_FATAL_SITE_.assert_relation<::runner::engine::Greater>
#define RUNNER_CHECK_GE RUNNER_NON_FATAL_SITE_.assert_relation<::runner::engine::GreaterOrEqual>

// RUNNER_ASSERT_NEAR(left, right, tolerance[, message]): two numbers at most
// `tolerance` apart; a failure reads "assertion `|left - right| <= tolerance`
// failed" and adds a " tolerance: " line. A NaN is near nothing.
#define RUNNER_ASSERT_NEAR RUNNER_FATAL_SITE_.assert_near
#define RUNNER_CHECK_NEAR RUNNER_NON_FATAL_SITE_.assert_near

// RUNNER_ASSERT_CONTAINS(haystack, needle[, message]): a text holds a
// substring or a character, or a range holds an element equal to the needle;
// a failure reads "assertion `left contains right` failed".
#define RUNNER_ASSERT_CONTAINS RUNNER_FATAL_SITE_.assert_contains
#define RUNNER_CHECK_CONTAINS RUNNER_NON_FATAL_SITE_.assert_contains

// What an expression throws (runner/engine/exception_checks.hpp has the
// failure text): RUNNER_ASSERT_THROWS(expression) any exception,
// RUNNER_ASSERT_THROWS_AS(expression, Type) one of Type,
// RUNNER_ASSERT_THROWS_WITH(expression, text) one whose text (its what(), or
// the thrown text) equals `text`, RUNNER_ASSERT_THROWS_WITH_AS(expression,
// text, Type) both, RUNNER_ASSERT_NOTHROW(expression) none.
#define RUNNER_ASSERT_THROWS RUNNER_FATAL_SITE_.assert_throws RUNNER_THROWING_
#define RUNNER_CHECK_THROWS RUNNER_NON_FATAL_SITE_.assert_throws RUNNER_THROWING_
#define RUNNER_ASSERT_THROWS_AS RUNNER_FATAL_SITE_.assert_throws_as RUNNER_THROWING_AS_
#define RUNNER_CHECK_THROWS_AS RUNNER_NON_FATAL_SITE_.assert_throws_as RUNNER_THROWING_AS_
#define RUNNER_ASSERT_THROWS_WITH RUNNER_FATAL_SITE_.assert_throws_with RUNNER_THROWING_WITH_
#define RUNNER_CHECK_THROWS_WITH RUNNER_NON_FATAL_SITE_.assert_throws_with RUNNER_THROWING_WITH_
#define RUNNER_ASSERT_THROWS_WITH_AS RUNNER_FATAL_SITE_.assert_throws_with_as RUNNER_THROWING_WITH_AS_
#define RUNNER_CHECK_THROWS_WITH_AS RUNNER_NON_FATAL_SITE_.assert_throws_with_as RUNNER_THROWING_WITH_AS_
#define RUNNER_ASSERT_NOTHROW RUNNER_FATAL_SITE_.assert_nothrow RUNNER_THROWING_
#define RUNNER_CHECK_NOTHROW RUNNER_NON_FATAL_SITE_.assert_nothrow RUNNER_THROWING_
#define RUNNER_THROWING_(...) ([&] { static_cast<void>(__VA_ARGS__); }, #__VA_ARGS__)
#define RUNNER_THROWING_AS_(expression, ...) \
    <__VA_ARGS__>([&] { static_cast<void>(expression); }, #expression, #__VA_ARGS__)
#define RUNNER_THROWING_WITH_(expression, ...) ([&] { static_cast<void>(expression); }, #expression, __VA_ARGS__)
#define RUNNER_THROWING_WITH_AS_(expression, text, ...) \
    <__VA_ARGS__>([&] { static_cast<void>(expression); }, #expression, text, #__VA_ARGS__)

// Context for the rest of the enclosing scope: every failure in it, fatal or
// not, shows these lines after its own text, in the order they were given.
// RUNNER_INFO(text) shows the text; RUNNER_CAPTURE(variable) shows
// "variable := value", the value as the checks show one, as it is when the
// failure happens (a temporary, which would be gone by then, is refused).
#define RUNNER_INFO(...) \
    const ::runner::engine::ScopedContext RUNNER_CONTEXT_NAME_(runner_context_, __COUNTER__)(__VA_ARGS__)
#define RUNNER_CAPTURE(...) \
    const ::runner::engine::ScopedContext RUNNER_CONTEXT_NAME_(runner_context_, __COUNTER__)(#__VA_ARGS__, __VA_ARGS__)
#define RUNNER_CONTEXT_NAME_(prefix, number) RUNNER_CONTEXT_JOIN_(prefix, number)
#define RUNNER_CONTEXT_JOIN_(prefix, number) prefix##number

// RUNNER_REQUIRE_OK(result): the value of a result, or a failure showing its
// error in the form the checks of two values show a value in.
#define RUNNER_REQUIRE_OK RUNNER_FATAL_SITE_.require_ok

// RUNNER_EXPECT_OK(result, context): the value of a result, or a failure with
// the context text and the error, shown as RUNNER_REQUIRE_OK shows it.
#define RUNNER_EXPECT_OK RUNNER_FATAL_SITE_.expect_ok

// RUNNER_FAIL(message): ends the case with the message.
#define RUNNER_FAIL RUNNER_FATAL_SITE_.fail_case

// RUNNER_SECTION("name") { ... }: a part of the body, nestable. The body runs
// once for each path from its top to a section holding no other, entering
// only that path's sections; the code outside them runs on every path. A
// failure names its sections ("in section \"adding\" / \"twice\"") and ends
// only its path; the case fails if any path failed, with the failures of
// every path.
#define RUNNER_SECTION(name) \
    if (const ::runner::engine::Section RUNNER_CONTEXT_NAME_(runner_section_, __COUNTER__){name})

// RUNNER_SKIP(reason): ends the case as ignored, reported with the reason as
// an ignored case's; non-fatal checks that failed before still fail it.
#define RUNNER_SKIP(reason) ::runner::engine::skip_case(reason)
