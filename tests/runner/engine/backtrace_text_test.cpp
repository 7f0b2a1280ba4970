// Which frames each form of backtrace shows, and how a frame reads.

#include <gtest/gtest.h>

#include "runner/engine/backtrace_text.hpp"

namespace runner::engine {
namespace {

using platform::StackFrame;

// A failure raised by a check, as the stack looks inside the failure machinery.
const std::vector<StackFrame> raised_by_check = {
    {"runner::engine::write_failure_text(std::basic_string_view<char>, std::basic_string_view<char>)", "f.cpp", 60},
    {"runner::engine::raise_failure(std::string, runner::SourceLocation)", "failure.cpp", 12},
    {"void runner::engine::assert_equal<int, int>(int const&, int const&)", "failure.hpp", 52},
    {"fails_with_assertion()", "/src/demo_suite.cpp", 25},
    {"std::_Function_handler<...>::_M_invoke(std::_Any_data const&)", "std_function.h", 290},
    {"runner::engine::(anonymous namespace)::call_entry(runner::engine::CaseDescriptor const&)", "case_runner.cpp", 40},
    {"runner::engine::run_case(runner::engine::RunCase const&)", "case_runner.cpp", 68},
    {"start_thread", "", 0},
    {"", "", 0},
};

// The text ends in its own newline because the short form closes with it. The tests below append
// this constant to their expected text, and the full form must not contain it.
const std::string short_note =
    "note: Some details are omitted, run with `TEST_BACKTRACE=full` for a verbose backtrace.\n";

// Three things are dropped here for different reasons. Frames 0 to 2 belong to the failure
// machinery and collapse into the single "the failing check" entry; frame 4 is standard library
// code; from call_entry on, the rest lies below the case, including start_thread and the nameless
// frame, which carry no mark of the runner themselves. What is left, frame 3, is renumbered to 1.
TEST(BacktraceText, TheShortFormNamesTheCheckThenTheSuitesFramesDownToTheCase) {
    // The check's place comes from the third argument, with its column, while a frame only knows
    // file and line. That is why the same spot reads "tests/demo_suite.cpp:25:5" in one entry and
    // "/src/demo_suite.cpp:25" in the next.
    EXPECT_EQ(backtrace_text(raised_by_check, BacktraceStyle::Short, "tests/demo_suite.cpp:25:5"),
              "stack backtrace:\n"
              "   0: the failing check\n"
              "             at tests/demo_suite.cpp:25:5\n"
              "   1: fails_with_assertion()\n"
              "             at /src/demo_suite.cpp:25\n" +
                  short_note);
}

// A check in a helper of the suite's own, reached through the runner's and
// the standard library's call machinery: only the suite's frames are shown.
TEST(BacktraceText, TheShortFormLeavesOutEveryFrameOfTheRunnerAndTheStandardLibrary) {
    // The names are chosen so that a plain search for "runner::engine" or "std::" would sort them
    // wrongly. check_in_range has std::pair and runner::SourceLocation among its parameters yet
    // belongs to the suite, whereas std::__invoke_impl carries the suite's lambda as a template
    // argument yet belongs to the library. Return types such as "void" or "decltype(auto)" also
    // stand before some names, so the start of the text does not decide either.
    const std::vector<StackFrame> frames = {
        {"runner::engine::raise_failure(std::string, runner::SourceLocation)", "failure.cpp", 12},
        {"void runner::engine::assert_relation<runner::engine::Less, int, int>(int const&, int const&, "
         "runner::SourceLocation)",
         "failure.hpp", 80},
        {"void runner::engine::CheckSite::assert_relation<runner::engine::Less, int, int>(int const&, int const&) "
         "const",
         "check_site.hpp", 33},
        {"check_in_range(int, std::pair<int, int>, runner::SourceLocation)", "/src/helpers.cpp", 9},
        {"std::__invoke_result<void (*&)(int, runner::SourceLocation), int>::type std::__invoke<void "
         "(*&)(int)>(void (*&)(int))",
         "invoke.h", 96},
        {"decltype(auto) runner::engine::Located<void (*)(int)>::operator()<int>(int&&) const", "check_site.hpp", 74},
        {"(anonymous namespace)::helper_lambda_case()::{lambda(int)#1}::operator()(int) const", "/src/cases.cpp", 30},
        {"void std::__invoke_impl<void, (anonymous namespace)::helper_lambda_case()::{lambda(int)#1}&, "
         "int>(std::__invoke_other, (anonymous namespace)::helper_lambda_case()::{lambda(int)#1}&, int&&)",
         "invoke.h", 61},
        // Inlined functions are named without their namespace: their files tell.
        {"__invoke<(anonymous namespace)::helper_lambda_case()::<lambda(int)>, int>",
         "/usr/include/c++/12/bits/invoke.h", 96},
        {"assert_equal<int, int>", "runner/engine/failure.hpp", 150},
        {"(anonymous namespace)::helper_lambda_case()", "/src/cases.cpp", 31},
        {"runner::engine::entry_of(void (*)())::{lambda()#1}::operator()() const", "case_registration.hpp", 99},
        {"std::_Function_handler<std::optional<std::string> (), runner::engine::entry_of(void "
         "(*)())::{lambda()#1}>::_M_invoke(std::_Any_data const&)",
         "std_function.h", 290},
        {"__gnu_cxx::__ops::_Iter_pred<bool (*)()>::operator()()", "predefined_ops.h", 318},
        {"", "", 0},
        {"runner::engine::(anonymous namespace)::call_entry(runner::engine::CaseDescriptor const&)", "case_runner.cpp",
         40},
        {"runner::engine::run_case(runner::engine::RunCase const&)", "case_runner.cpp", 68},
    };
    // Of the 17 frames only four remain, numbered afresh from 1 after the check. The nameless
    // frame above call_entry stays as "<unknown>", since nothing shows that it belongs to the
    // runner or the library; in the stack of the first test a nameless frame lies below call_entry
    // and is cut.
    EXPECT_EQ(backtrace_text(frames, BacktraceStyle::Short, "src/helpers.cpp:9:5"),
              "stack backtrace:\n"
              "   0: the failing check\n"
              "             at src/helpers.cpp:9:5\n"
              "   1: check_in_range(int, std::pair<int, int>, runner::SourceLocation)\n"
              "             at /src/helpers.cpp:9\n"
              "   2: (anonymous namespace)::helper_lambda_case()::{lambda(int)#1}::operator()(int) const\n"
              "             at /src/cases.cpp:30\n"
              "   3: (anonymous namespace)::helper_lambda_case()\n"
              "             at /src/cases.cpp:31\n"
              "   4: <unknown>\n" +
                  short_note);
}

// The style is the only thing that differs from the first test, and no check position is passed.
// All nine frames keep their own numbers, 0 to 8, the failure machinery included.
TEST(BacktraceText, TheFullFormShowsEveryFrameAndMarksUnknownOnes) {
    std::string text = backtrace_text(raised_by_check, BacktraceStyle::Full);
    EXPECT_TRUE(text.starts_with("stack backtrace:\n   0: runner::engine::write_failure_text(")) << text;
    // start_thread has an empty file, so no "at" line follows its name. A frame without a name is
    // still counted and printed as "<unknown>".
    EXPECT_TRUE(text.ends_with("   7: start_thread\n   8: <unknown>\n")) << text;
    EXPECT_EQ(text.find("note:"), std::string::npos);
}

// Something other than a check was thrown: the stack is the catching
// handler's, which holds no frame of the suite's and names no check.
TEST(BacktraceText, WithoutARaisingCheckTheShortFormShowsNoCheck) {
    // Starting at index 5 skips the machinery, the suite's function and the std::function handler,
    // leaving call_entry, run_case, start_thread and the nameless frame.
    const std::vector<StackFrame> frames(raised_by_check.begin() + 5, raised_by_check.end());
    std::vector<StackFrame> caught = {raised_by_check.front()};
    caught.insert(caught.end(), frames.begin(), frames.end());
    // A position is passed on purpose and must not show up: the stack has no raise_failure frame
    // for it to belong to. With no suite frame either, only the heading and the note remain.
    EXPECT_EQ(backtrace_text(caught, BacktraceStyle::Short, "tests/demo_suite.cpp:20:1"),
              "stack backtrace:\n" + short_note);
}

// A stack without the runner's marks (a failure outside any case) is shown whole.
TEST(BacktraceText, WithoutTheRunnersFramesTheShortFormShowsEveryFrame) {
    // Neither name belongs to the runner, and there is no call_entry to mark where the case ends,
    // so there is nothing to cut at.
    const std::vector<StackFrame> frames = {{"main", "main.cpp", 3}, {"__libc_start_main", "", 0}};
    EXPECT_EQ(backtrace_text(frames, BacktraceStyle::Short),
              "stack backtrace:\n   0: main\n             at main.cpp:3\n   1: __libc_start_main\n" + short_note);
}

}  // namespace
}  // namespace runner::engine
