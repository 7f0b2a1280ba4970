// Cases that print through every print facility, from the case's own thread
// and from every kind of thread a case starts, for the end-to-end tests of
// capture and of output order. Every helper thread is joined before the next
// write, so the order of the writes is fixed.

#include <cstdio>
#include <exception>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

namespace {

using runner::CaseDescriptor;
using runner::CaseEntry;
using runner::EntryResult;

EntryResult prints_from_every_kind_of_thread() {
    std::cout << "1 std::cout on the case's own thread\n";
    std::thread([] { std::printf("2 printf on a std::thread\n"); }).join();
    std::jthread([] { std::puts("3 puts on a std::jthread"); }).join();
    std::async(std::launch::async, [] { std::fprintf(stderr, "4 fprintf to stderr from std::async\n"); }).get();
    std::thread([] {
        std::thread([] { std::cout << "5 std::cout on a thread that a std::thread started\n"; }).join();
    }).join();
    std::fwrite("6 fwrite to stdout\n", 1, 19, stdout);
    std::printf("7 half a line from printf, ");
    std::cout << "the rest from std::cout\n";
    std::cerr << "8 std::cerr";
    std::fputs(" and fputs to stderr on one line\n", stderr);
    return std::nullopt;
}

// Ends with half a line, so that the failure text (or, uncaptured, the
// report's next word) follows it directly.
EntryResult prints_then_fails() {
    std::printf("before the failure, from printf\n");
    std::thread([] { std::cout << "and from a std::thread\n"; }).join();
    std::printf("half a line before the failure: ");
    throw "stopped after printing";
}

// A failure that cannot be unwound: what the case printed still comes out,
// before the fatal text.
EntryResult terminates_after_printing() {
    std::printf("printed before the end, ");
    std::thread([] { std::cout << "also from a std::thread\n"; }).join();
    std::terminate();
}

EntryResult throws_text_as_expected() { throw std::string("divide by zero"); }

// The position is only there to be named by the failure texts of thrown values.
CaseDescriptor row(std::string name, EntryResult (*body)(), runner::PanicExpectation expectation = {}) {
    return CaseDescriptor{.name = std::move(name),
                          .source_file = "tests/runner/engine/output_order_suite.cpp",
                          .start_line = 1,
                          .start_col = 4,
                          .should_panic = std::move(expectation),
                          .entry = CaseEntry::plain_case(body)};
}

std::vector<CaseDescriptor> output_order_cases() {
    return {
        row("prints_from_every_kind_of_thread", prints_from_every_kind_of_thread),
        row("prints_then_fails", prints_then_fails),
        row("terminates_after_printing", terminates_after_printing),
        row("throws_text_as_expected", throws_text_as_expected, runner::PanicExpectation::expected_with("divide")),
    };
}

}  // namespace

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), output_order_cases());
    return 0;
}
