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

const std::string short_note =
    "note: Some details are omitted, run with `TEST_BACKTRACE=full` for a verbose backtrace.\n";

TEST(BacktraceText, TheShortFormRunsFromTheCheckToTheRunnersCallIntoTheCase) {
    EXPECT_EQ(backtrace_text(raised_by_check, BacktraceStyle::Short),
              "stack backtrace:\n"
              "   0: void runner::engine::assert_equal<int, int>(int const&, int const&)\n"
              "             at failure.hpp:52\n"
              "   1: fails_with_assertion()\n"
              "             at /src/demo_suite.cpp:25\n"
              "   2: std::_Function_handler<...>::_M_invoke(std::_Any_data const&)\n"
              "             at std_function.h:290\n"
              "   3: runner::engine::(anonymous namespace)::call_entry(runner::engine::CaseDescriptor const&)\n"
              "             at case_runner.cpp:40\n" +
                  short_note);
}

TEST(BacktraceText, TheFullFormShowsEveryFrameAndMarksUnknownOnes) {
    std::string text = backtrace_text(raised_by_check, BacktraceStyle::Full);
    EXPECT_TRUE(text.starts_with("stack backtrace:\n   0: runner::engine::write_failure_text(")) << text;
    EXPECT_TRUE(text.ends_with("   7: start_thread\n   8: <unknown>\n")) << text;
    EXPECT_EQ(text.find("note:"), std::string::npos);
}

// Something other than a check was thrown: the stack is the catching
// handler's, so the short form starts below the failure text's writer.
TEST(BacktraceText, WithoutARaisingCheckTheShortFormStartsBelowTheFailureText) {
    const std::vector<StackFrame> frames(raised_by_check.begin() + 5, raised_by_check.end());
    std::vector<StackFrame> caught = {raised_by_check.front()};
    caught.insert(caught.end(), frames.begin(), frames.end());
    EXPECT_EQ(backtrace_text(caught, BacktraceStyle::Short),
              "stack backtrace:\n"
              "   0: runner::engine::(anonymous namespace)::call_entry(runner::engine::CaseDescriptor const&)\n"
              "             at case_runner.cpp:40\n" +
                  short_note);
}

// A stack without the runner's marks (a failure outside any case) is shown whole.
TEST(BacktraceText, WithoutTheRunnersFramesTheShortFormShowsEveryFrame) {
    const std::vector<StackFrame> frames = {{"main", "main.cpp", 3}, {"__libc_start_main", "", 0}};
    EXPECT_EQ(backtrace_text(frames, BacktraceStyle::Short),
              "stack backtrace:\n   0: main\n             at main.cpp:3\n   1: __libc_start_main\n" + short_note);
}

}  // namespace
}  // namespace runner::engine
