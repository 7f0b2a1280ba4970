// The demo suite's checks that rest on POSIX: standard output into /dev/full,
// and backtraces with function names, files and lines (a Windows build shows
// return addresses only).

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

ChildResult demo(const std::vector<std::string>& arguments, const EnvironmentChanges& changes = {}) {
    return run_child(DEMO_SUITE, arguments, changes);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST(DemoSuite, UnwritableStandardOutputIsAnIoError) {
    ChildResult result = run_child_into_file(DEMO_SUITE, {"--exact", "passes"}, {}, "/dev/full");
    EXPECT_EQ(result.status, 101);
    EXPECT_TRUE(result.err.starts_with("error: io error when listing tests: ")) << result.err;
    EXPECT_NE(result.err.find("StorageFull"), std::string::npos) << result.err;
}

// The 1-based number of the only line of the demo suite's source that holds `snippet`.
std::string demo_source_line(const std::string& snippet) {
    std::ifstream in(DEMO_SOURCE);
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);)
        if (++number, line.find(snippet) != std::string::npos) return std::to_string(number);
    ADD_FAILURE() << snippet << " is not in " << DEMO_SOURCE;
    return "";
}

// "line:column" (1-based) of the first line of `source` that holds `snippet`.
std::string source_position(const char* source, const std::string& snippet) {
    std::ifstream in(source);
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::size_t column = line.find(snippet);
        if (column != std::string::npos) return std::to_string(number) + ":" + std::to_string(column + 1);
    }
    ADD_FAILURE() << snippet << " is not in " << source;
    return "";
}

// A backtrace names the case's function with the file and line of the
// failing check; the short form leaves out the failure machinery above the
// check and the runner's frames below its call into the case.
TEST(DemoSuite, BacktracesNameTheCasesFunctionAndTheCheckedLine) {
    const std::string case_frame = ": fails_with_assertion()\n             at " + std::string(DEMO_SOURCE) + ":" +
                                   demo_source_line("RUNNER_ASSERT_EQ(2 + 2, 5") + "\n";
    const std::string machinery[] = {"runner::engine::raise_failure(", "runner::engine::write_failure_text(",
                                     "runner::engine::run_case("};
    const struct {
        const char* setting;
        bool shows_machinery;
    } rows[] = {{"1", false}, {"full", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.setting);
        ChildResult result = demo({"--exact", "fails_with_assertion"}, {{"TEST_BACKTRACE", row.setting}});
        EXPECT_EQ(result.status, 101);
        EXPECT_NE(result.out.find("stack backtrace:\n"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find(case_frame), std::string::npos) << result.out;
        for (const std::string& function : machinery)
            EXPECT_EQ(result.out.find(": " + function) != std::string::npos, row.shows_machinery) << function << " in\n"
                                                                                                  << result.out;
    }
    // The short form's first entry is the check's position, the case's frame right after it.
    ChildResult result = demo({"--exact", "fails_with_assertion"}, {{"TEST_BACKTRACE", "1"}});
    EXPECT_NE(result.out.find("stack backtrace:\n   0: the failing check\n             at "
                              "tests/runner/demo/demo_suite.cpp:" +
                              source_position(DEMO_SOURCE, "RUNNER_ASSERT_EQ(2 + 2, 5") + "\n   1" + case_frame),
              std::string::npos)
        << result.out;
}

std::string backtrace_source_position(const std::string& snippet) { return source_position(BACKTRACE_SOURCE, snippet); }

// Between a check and its case lie the runner's frames and the standard
// library's (std::function, std::invoke): the short form leaves every one of
// them out, names the check's position first and keeps the suite's frames.
TEST(BacktraceSuite, TheShortFormShowsTheCheckAndTheSuitesFramesOnly) {
    const std::string file = "tests/runner/demo/backtrace_suite.cpp:";
    const struct {
        const char* case_name;
        std::string check;
        std::vector<std::string> suite_frames;  // innermost first
    } rows[] = {
        {"fails_in_a_helper_through_std_function",
         backtrace_source_position("RUNNER_ASSERT_GT"),
         {"check_positive(int)", "fails_in_a_helper_through_std_function()"}},
        {"fails_in_a_lambda_through_std_invoke",
         backtrace_source_position("RUNNER_ASSERT_EQ"),
         {"fails_in_a_lambda_through_std_invoke()::<lambda>::operator()(int) const",
          "fails_in_a_lambda_through_std_invoke()"}},
    };
    // A lambda's name is the compiler's own: {lambda(int)#1} under GCC, $_0 under Clang.
    const std::regex lambda_name(R"(\{lambda\([^)]*\)#[0-9]+\}|\$_[0-9]+)");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.case_name);
        ChildResult result = run_child(BACKTRACE_SUITE, {"--exact", row.case_name}, {{"TEST_BACKTRACE", "1"}});
        EXPECT_EQ(result.status, 101);
        std::size_t start = result.out.find("stack backtrace:\n");
        std::size_t end = result.out.find("note: Some details are omitted", start);
        ASSERT_NE(end, std::string::npos) << result.out;
        std::vector<std::string> entries;
        for (const std::string& line : lines_of(result.out.substr(start, end - start)))
            if (line.size() > 6 && line.compare(4, 2, ": ") == 0)
                entries.push_back(std::regex_replace(line.substr(6), lambda_name, "<lambda>"));
        std::vector<std::string> expected = {"the failing check"};
        expected.insert(expected.end(), row.suite_frames.begin(), row.suite_frames.end());
        EXPECT_EQ(entries, expected) << result.out;
        EXPECT_NE(result.out.find("   0: the failing check\n             at " + file + row.check + "\n"),
                  std::string::npos)
            << result.out;
    }
    // The full form still shows the machinery the short one leaves out.
    ChildResult full =
        run_child(BACKTRACE_SUITE, {"--exact", "fails_in_a_helper_through_std_function"}, {{"TEST_BACKTRACE", "full"}});
    for (const char* function :
         {": std::function<void (int)>::operator()(int) const", ": runner::engine::raise_failure("})
        EXPECT_NE(full.out.find(function), std::string::npos) << function << " in\n" << full.out;
}

}  // namespace
}  // namespace runner::test_support
