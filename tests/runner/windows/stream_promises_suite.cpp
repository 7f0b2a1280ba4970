// Cases that do to their thread and to the standard streams what real code
// does: end their own thread, reopen stdout on a file and put it back, turn
// off the C++ streams' synchronisation, print from two threads at once, and
// print wide text. Each prints what its checks look for in the report.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <io.h>
#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

namespace {

// Lines each of the two printing threads writes.
constexpr int lines_per_thread = 300;

runner::EntryResult prints_a_line() {
    std::printf("a passing case prints this\n");
    return std::nullopt;
}

// Has no return statement because ExitThread never comes back: the thread ends inside the case, so
// no result reaches the caller.
runner::EntryResult ends_with_exit_thread() {
    std::printf("printed before ExitThread\n");
    ::ExitThread(0);
}

runner::EntryResult ends_with_pthread_exit() {
    std::printf("printed before pthread_exit\n");
    ::pthread_exit(nullptr);
    // Reached only if pthread_exit came back; the text then tells that failure apart from the
    // thread's expected end.
    return "pthread_exit returned";
}

// The file named by STREAM_FILE gets what is printed while stdout is reopened on it.
runner::EntryResult reopens_stdout_on_a_file() {
    const char* path = std::getenv("STREAM_FILE");
    if (path == nullptr) return "STREAM_FILE is not set";
    // Text still buffered belongs to the old target, so it goes out before the descriptor changes
    // hands.
    std::fflush(stdout);
    // freopen closes descriptor 1, so this duplicate is what keeps the original target reachable.
    const int saved = ::_dup(1);
    if (saved < 0) return "_dup failed";
    if (std::freopen(path, "w", stdout) == nullptr) return "freopen failed";
    std::printf("printed into the file\n");
    // Without this flush the line could still sit in the buffer when descriptor 1 is switched
    // back, and would miss the file.
    std::fflush(stdout);
    // The Windows _dup2 returns 0 on success, not the new descriptor as POSIX does. It also closes
    // the file that descriptor 1 referred to, before the file is read below.
    if (::_dup2(saved, 1) != 0) return "_dup2 failed";
    ::_close(saved);
    std::printf("printed after putting stdout back\n");
    std::ifstream file(path, std::ios::binary);
    const std::string held{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::printf("the file holds [%s]\n", held.c_str());
    return std::nullopt;
}

// The setting holds for the whole process, so it also reaches cases that run later or at the same
// time.
runner::EntryResult unsynchronises_the_cpp_streams() {
    std::ios::sync_with_stdio(false);
    std::cout << "cout after sync_with_stdio(false)\n";
    // Unsynchronised, std::cout may keep text in a buffer of its own; the flush hands it over
    // while the case still runs.
    std::cout.flush();
    return std::nullopt;
}

runner::EntryResult prints_with_cout_later() {
    std::cout << "cout of a later case\n";
    return std::nullopt;
}

// Each thread writes only its own failure string, and both are read only after the joins, so no
// lock is needed.
runner::EntryResult prints_from_two_threads() {
    std::string c_failure;
    std::string cpp_failure;
    std::thread c_library([&c_failure] {
        for (int line = 0; line < lines_per_thread; ++line)
            if (std::printf("printf line %03d of the C library\n", line) < 0 && c_failure.empty())
                c_failure = "printf failed at line " + std::to_string(line) + ", errno " + std::to_string(errno);
    });
    std::thread cpp_stream([&cpp_failure] {
        for (int line = 0; line < lines_per_thread; ++line) {
            // The line is joined into one string first, so that it goes out in a single insertion;
            // chained insertions would let the other thread's text in between the pieces.
            std::cout << "cout line " + std::to_string(line) + " of the C++ stream\n";
            if (!std::cout && cpp_failure.empty()) {
                cpp_failure = "std::cout failed at line " + std::to_string(line) + ", errno " + std::to_string(errno);
                // A failed stream drops everything inserted after it; clearing the state lets the
                // remaining lines be tried, while the first failure stays recorded.
                std::cout.clear();
            }
        }
    });
    c_library.join();
    cpp_stream.join();
    if (!c_failure.empty() || !cpp_failure.empty()) return c_failure + " " + cpp_failure;
    return std::nullopt;
}

// The characters lie outside ASCII, so a wrong conversion shows: U+00FC, for one, must come out as
// the UTF-8 bytes C3 BC.
runner::EntryResult prints_wide_text() {
    std::wprintf(L"wprintf: gr\u00fc\u00dfe %ls\n", L"\u65e5\u672c");
    std::fputws(L"fputws: \u00e9t\u00e9\n", stdout);
    std::fputwc(L'\u00e5', stdout);
    std::fputwc(L'\n', stdout);
    std::wcout << L"wcout: \u00fcber " << 42 << L'\n';
    std::wcout.flush();
    std::fwprintf(stderr, L"fwprintf to stderr: \u00e6\n");
    std::wcerr << L"wcerr: \u00f8\n";
    return std::nullopt;
}

runner::CaseDescriptor case_of(const char* name, runner::EntryResult (*entry)()) {
    return runner::CaseDescriptor{.name = name,
                                  .source_file = "tests/runner/windows/stream_promises_suite.cpp",
                                  .start_line = 1,
                                  .start_col = 1,
                                  .entry = runner::CaseEntry::plain_case(entry)};
}

}  // namespace

int main(int argc, char** argv) {
    // The tests select cases and find their output by these names, so a renamed case must be
    // renamed there too.
    std::vector<runner::CaseDescriptor> cases{
        case_of("a_prints_a_line", prints_a_line),
        case_of("b_ends_with_exit_thread", ends_with_exit_thread),
        case_of("c_ends_with_pthread_exit", ends_with_pthread_exit),
        case_of("d_reopens_stdout_on_a_file", reopens_stdout_on_a_file),
        case_of("e_unsynchronises_the_cpp_streams", unsynchronises_the_cpp_streams),
        case_of("f_prints_with_cout_later", prints_with_cout_later),
        case_of("g_prints_from_two_threads", prints_from_two_threads),
        case_of("h_prints_wide_text", prints_wide_text),
    };
    // The tests expect status 101 when cases fail, which the return below cannot give: it has to
    // come from within this call.
    runner::run_suite(runner::arguments_of(argc, argv), std::move(cases));
    return 0;
}
