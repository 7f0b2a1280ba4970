// A case for each print facility on the case's own thread, and for each way
// of starting a thread from a case, for the end-to-end tests of capture on
// every platform: the expected outputs are one set for all of them. Helper
// threads are joined before the case's next write, so the order of the writes
// is fixed. Two more cases print at the same time as each other, each a known
// set of lines, to show that concurrent cases are kept apart.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "runner/run_suite.hpp"
#include "runner/runner.hpp"
#include "runner/threads.hpp"

namespace {

using runner::CaseDescriptor;
using runner::CaseEntry;
using runner::EntryResult;

EntryResult std_cout() {
    std::cout << "std::cout on the case's thread\n";
    return std::nullopt;
}

EntryResult std_cerr() {
    std::cerr << "std::cerr on the case's thread\n";
    return std::nullopt;
}

EntryResult std_clog() {
    std::clog << "std::clog on the case's thread" << std::endl;
    return std::nullopt;
}

EntryResult c_printf() {
    std::printf("printf %d on the case's thread\n", 1);
    return std::nullopt;
}

EntryResult c_puts() {
    std::puts("puts on the case's thread");
    return std::nullopt;
}

EntryResult c_fwrite() {
    const std::string text = "fwrite to stdout on the case's thread\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::nullopt;
}

EntryResult c_fprintf_stderr() {
    std::fprintf(stderr, "fprintf to %s on the case's thread\n", "stderr");
    return std::nullopt;
}

EntryResult c_putchar_fputs() {
    std::putchar('p');
    std::fputs("utchar, then fputs to stdout", stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return std::nullopt;
}

// Half lines from both streams and both kinds of facility make one line.
EntryResult mixed_half_lines() {
    std::printf("printf, ");
    std::cout << "std::cout, ";
    std::fputs("fputs to stderr, ", stderr);
    std::cerr << "std::cerr: one line\n";
    return std::nullopt;
}

EntryResult from_std_thread() {
    std::thread([] {
        std::printf("printf on a std::thread\n");
        std::cout << "std::cout on a std::thread\n";
    }).join();
    return std::nullopt;
}

EntryResult from_std_jthread() {
    std::jthread([] {
        std::puts("puts on a std::jthread");
        std::cerr << "std::cerr on a std::jthread\n";
    }).join();
    return std::nullopt;
}

EntryResult from_std_async() {
    std::async(std::launch::async, [] {
        std::fprintf(stderr, "fprintf to stderr from std::async\n");
        std::cout << "std::cout from std::async\n";
    }).get();
    return std::nullopt;
}

EntryResult from_thread_of_a_thread() {
    std::thread([] {
        std::thread([] {
            std::fwrite("fwrite on a thread that a std::thread started\n", 1, 46, stdout);
            std::cout << "std::cout on a thread that a std::thread started\n";
        }).join();
    }).join();
    return std::nullopt;
}

EntryResult from_captured_thread() {
    runner::captured_thread([] {
        std::printf("printf in runner::captured_thread\n");
        std::cout << "std::cout in runner::captured_thread\n";
    }).join();
    return std::nullopt;
}

EntryResult from_thread_inside_captured_thread() {
    runner::captured_thread([] {
        std::thread([] {
            std::puts("puts on a std::thread started inside runner::captured_thread");
            std::cout << "std::cout on a std::thread started inside runner::captured_thread\n";
        }).join();
    }).join();
    return std::nullopt;
}

// Its output comes with its failure, in every report form.
EntryResult prints_then_fails() {
    std::printf("printf before the failure\n");
    std::thread([] { std::puts("puts on a std::thread before the failure"); }).join();
    std::cout << "half a line before the failure: ";
    throw "stopped after printing";
}

// Both cases wait (for a while at most) until the other one has started, then
// print their lines from the case's thread and a thread of their own at once.
// Each line is one write, through fputs or std::cout: the lines of one case's
// two threads interleave, but stay whole. (A printf call may reach the
// stream in pieces: mingw-w64's writes an unbuffered stream a character at a
// time, and another thread's write can come in between.)
std::atomic<int> concurrent_started{0};

std::string numbered_line(const char* name, const char* thread, int line) {
    return std::string(name) + " " + thread + " " + std::to_string(line) + "\n";
}

EntryResult prints_concurrently(const char* name) {
    ++concurrent_started;
    for (int waited = 0; concurrent_started.load() < 2 && waited < 2000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread helper([name] {
        for (int line = 0; line < 100; ++line) std::fputs(numbered_line(name, "helper", line).c_str(), stdout);
    });
    for (int line = 0; line < 100; ++line) std::cout << numbered_line(name, "case", line);
    helper.join();
    return std::nullopt;
}

EntryResult concurrent_left() { return prints_concurrently("left"); }
EntryResult concurrent_right() { return prints_concurrently("right"); }

// The position is only there to be named by the failure text of the thrown value.
CaseDescriptor row(std::string name, EntryResult (*body)()) {
    return CaseDescriptor{.name = std::move(name),
                          .source_file = "tests/runner/engine/print_paths_suite.cpp",
                          .start_line = 1,
                          .start_col = 4,
                          .entry = CaseEntry::plain_case(body)};
}

std::vector<CaseDescriptor> print_paths_cases() {
    return {
        row("path::std_cout", std_cout),
        row("path::std_cerr", std_cerr),
        row("path::std_clog", std_clog),
        row("path::printf", c_printf),
        row("path::puts", c_puts),
        row("path::fwrite_stdout", c_fwrite),
        row("path::fprintf_stderr", c_fprintf_stderr),
        row("path::putchar_fputs", c_putchar_fputs),
        row("path::mixed_half_lines", mixed_half_lines),
        row("thread::std_thread", from_std_thread),
        row("thread::std_jthread", from_std_jthread),
        row("thread::std_async", from_std_async),
        row("thread::thread_of_a_thread", from_thread_of_a_thread),
        row("thread::captured_thread", from_captured_thread),
        row("thread::inside_captured_thread", from_thread_inside_captured_thread),
        row("prints_then_fails", prints_then_fails),
        row("concurrent::left", concurrent_left),
        row("concurrent::right", concurrent_right),
    };
}

}  // namespace

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), print_paths_cases());
    return 0;
}
