// The stream promises suite under wine: cases that end their own thread fail
// with their text and the run goes on; a case that reopens stdout on a file
// and puts it back finds its text in the file; turning off the C++ streams'
// synchronisation loses no later case's output; lines printed by printf and
// std::cout on two threads of one case stay whole; wide text is captured as
// UTF-8.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "runner/platform/path_text.hpp"
#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace runner::test_support {
namespace {

constexpr std::size_t lines_per_thread = 300;

ChildResult run_promises(const std::vector<std::string>& arguments, const TemporaryDirectory& folder) {
    return run_child(STREAM_PROMISES_SUITE, arguments,
                     {{"STREAM_FILE", platform::path_to_utf8(folder.path() / "reopened.txt")}});
}

// What the report shows a passing case printed, up to the blank line after it.
std::string shown_output(const std::string& report, const std::string& name) {
    const std::string head = "---- " + name + " stdout ----\n";
    const std::size_t start = report.find(head);
    if (start == std::string::npos) return "(no output shown for " + name + ")";
    const std::size_t from = start + head.size();
    const std::size_t end = report.find("\n\n", from);
    return report.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}

// The lines of `text` that are not one whole line of either printing thread,
// and how many whole lines each thread has.
struct TwoThreadLines {
    std::vector<std::string> broken;
    std::size_t c_library = 0;
    std::size_t cpp_stream = 0;
};

TwoThreadLines two_thread_lines(const std::string& text) {
    TwoThreadLines lines;
    std::istringstream in(text);
    std::string line;
    std::size_t next_c = 0;
    std::size_t next_cpp = 0;
    while (std::getline(in, line)) {
        char number[8];
        std::snprintf(number, sizeof number, "%03zu", next_c);
        if (line == "printf line " + std::string(number) + " of the C library") {
            ++next_c;
        } else if (line == "cout line " + std::to_string(next_cpp) + " of the C++ stream") {
            ++next_cpp;
        } else {
            lines.broken.push_back(line);
        }
    }
    lines.c_library = next_c;
    lines.cpp_stream = next_cpp;
    return lines;
}

// One worker, so that the report comes in a fixed order: the whole report,
// the two-thread case left out (its lines interleave differently each run).
TEST(StreamPromises, ReportOfOneWorkerMatchesTheExpectedFile) {
    TemporaryDirectory folder;
    ChildResult result =
        run_promises({"--test-threads=1", "--show-output", "--skip", "g_prints_from_two_threads"}, folder);
    EXPECT_EQ(result.status, 101) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    expect_equals_file(mask_varying(result.out), EXPECTED_DIR "/stream_promises_one_worker.txt");
    EXPECT_EQ(folder.read_file("reopened.txt"), "printed into the file\n");
}

TEST(StreamPromises, LinesOfPrintfAndCoutOnTwoThreadsStayWhole) {
    TemporaryDirectory folder;
    ChildResult result = run_promises({"--show-output", "--exact", "g_prints_from_two_threads"}, folder);
    EXPECT_EQ(result.status, 0) << result.err;
    TwoThreadLines lines = two_thread_lines(shown_output(result.out, "g_prints_from_two_threads"));
    EXPECT_EQ(lines.broken, std::vector<std::string>{});
    EXPECT_EQ(lines.c_library, lines_per_thread);
    EXPECT_EQ(lines.cpp_stream, lines_per_thread);
}

// Every case at once: the cases that end their thread fail, and every other
// case's output is captured whole, whatever the others do to the streams.
TEST(StreamPromises, CasesRunningTogetherKeepTheirOutput) {
    TemporaryDirectory folder;
    ChildResult result = run_promises({"--test-threads=8", "--show-output"}, folder);
    EXPECT_EQ(result.status, 101) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("test result: FAILED. 6 passed; 2 failed; 0 ignored;"), std::string::npos) << result.out;
    EXPECT_EQ(shown_output(result.out, "a_prints_a_line"), "a passing case prints this\n");
    EXPECT_EQ(shown_output(result.out, "d_reopens_stdout_on_a_file"),
              "printed after putting stdout back\nthe file holds [printed into the file\n]\n");
    EXPECT_EQ(shown_output(result.out, "e_unsynchronises_the_cpp_streams"), "cout after sync_with_stdio(false)\n");
    EXPECT_EQ(shown_output(result.out, "f_prints_with_cout_later"), "cout of a later case\n");
    TwoThreadLines lines = two_thread_lines(shown_output(result.out, "g_prints_from_two_threads"));
    EXPECT_EQ(lines.broken, std::vector<std::string>{});
    EXPECT_EQ(lines.c_library + lines.cpp_stream, 2 * lines_per_thread);
    for (const char* name : {"b_ends_with_exit_thread", "c_ends_with_pthread_exit"}) {
        const std::string failed = std::string("---- ") + name + " stdout ----\nprinted before ";
        EXPECT_NE(result.out.find(failed), std::string::npos) << name << "\n" << result.out;
    }
    EXPECT_EQ(folder.read_file("reopened.txt"), "printed into the file\n");
}

}  // namespace
}  // namespace runner::test_support
