#pragma once

// Everything a suite needs to declare its cases and hand them to the runner.

#include "runner/engine/bencher.hpp"
#include "runner/engine/capture.hpp"
#include "runner/engine/case_descriptor.hpp"
#include "runner/engine/case_registration.hpp"
#include "runner/engine/check_site.hpp"
#include "runner/engine/failure.hpp"
#include "runner/platform/abandonment.hpp"
#include "runner/run_suite.hpp"
#include "runner/vocabulary/source_location.hpp"

namespace runner {

// What a case must undo when the run abandons it (a temporary directory, a
// child process group), and the steps that make or release such a thing.
using platform::abandon_safe;
using platform::AbandonUndo;
using platform::Leftover;

using engine::assert_equal;
using engine::assert_true;
using engine::Bencher;
using engine::captured_thread;
using engine::CaseDescriptor;
using engine::CaseEntry;
using engine::CaseKind;
using engine::EntryResult;
using engine::expect_ok;
using engine::fail_case;
using engine::ignore;
using engine::keep_alive;
using engine::located;
using engine::PanicExpectation;
using engine::registered_cases;
using engine::require_ok;
using engine::returns_message;
using engine::returns_status;
using engine::should_panic;

}  // namespace runner

// Declares the case `name` and registers it while the program starts; its
// body follows in braces. Attributes may follow the name: runner::ignore() or
// runner::ignore("reason"), runner::should_panic() or
// runner::should_panic("required text"), a runner::CaseKind (Unit when none
// is given), and runner::returns_status or runner::returns_message for a body
// that returns a termination status or a failure message instead of nothing.
//
//     RUNNER_CASE(parses_an_empty_line, runner::CaseKind::Integration) {
//         RUNNER_ASSERT_EQ(parse(""), Parsed{});
//     }
//
// The case's position is that of its name, which must follow the opening
// parenthesis directly.
//
// RUNNER_CASE and RUNNER_BENCH are object-like macros that take their position
// and hand over to a function-like one for the name and attributes: under
// Clang a position taken inside a function-like macro is that of its closing
// parenthesis.
#define RUNNER_CASE                                                                            \
    static constexpr ::runner::engine::MacroSite<::runner::SourceLocation::current().line(),   \
                                                 ::runner::SourceLocation::current().column()> \
        RUNNER_CASE_NAMED_
#define RUNNER_CASE_NAMED_(name, ...)                                                               \
    runner_case_site_##name{};                                                                      \
    static decltype(::runner::engine::case_body_result(__VA_ARGS__)) name();                        \
    static const ::runner::engine::CaseRegistration runner_case_registration_##name(                \
        runner_case_site_##name.declaration(#name, ::runner::SourceLocation::current().file_name(), \
                                            sizeof("RUNNER_CASE") - 1),                             \
        &name __VA_OPT__(, ) __VA_ARGS__);                                                          \
    static decltype(::runner::engine::case_body_result(__VA_ARGS__)) name()

// Declares the benchmark `name`, as RUNNER_CASE does a case; its body gets
// the runner::Bencher as `bencher`.
#define RUNNER_BENCH                                                                           \
    static constexpr ::runner::engine::MacroSite<::runner::SourceLocation::current().line(),   \
                                                 ::runner::SourceLocation::current().column()> \
        RUNNER_BENCH_NAMED_
#define RUNNER_BENCH_NAMED_(name, ...)                                                              \
    runner_case_site_##name{};                                                                      \
    static void name(::runner::Bencher& bencher);                                                   \
    static const ::runner::engine::CaseRegistration runner_case_registration_##name(                \
        runner_case_site_##name.declaration(#name, ::runner::SourceLocation::current().file_name(), \
                                            sizeof("RUNNER_BENCH") - 1),                            \
        &name __VA_OPT__(, ) __VA_ARGS__);                                                          \
    static void name([[maybe_unused]] ::runner::Bencher& bencher)

// The checks, as macros so that a failure names the position of the check's
// first character and RUNNER_ASSERT can show its condition as written. Each
// expands to a call on a CheckSite; the check's arguments follow it.

// RUNNER_ASSERT(condition): fails with "assertion failed: " and the
// condition's text when it is false.
#define RUNNER_ASSERT ::runner::engine::CheckSite{::runner::SourceLocation::current()}.assert_that RUNNER_ASSERT_TEXT_
#define RUNNER_ASSERT_TEXT_(...) (static_cast<bool>(__VA_ARGS__), #__VA_ARGS__)

// RUNNER_ASSERT_EQ(actual, expected) or RUNNER_ASSERT_EQ(actual, expected, message).
#define RUNNER_ASSERT_EQ ::runner::engine::CheckSite{::runner::SourceLocation::current()}.assert_equal

// RUNNER_REQUIRE_OK(result): the value of a result, or a failure naming its error.
#define RUNNER_REQUIRE_OK ::runner::engine::CheckSite{::runner::SourceLocation::current()}.require_ok

// RUNNER_EXPECT_OK(result, context): the value of a result, or a failure with
// the context text and the error.
#define RUNNER_EXPECT_OK ::runner::engine::CheckSite{::runner::SourceLocation::current()}.expect_ok

// RUNNER_FAIL(message): ends the case with the message.
#define RUNNER_FAIL ::runner::engine::CheckSite{::runner::SourceLocation::current()}.fail

