// A suite with one case of every kind, to show how a suite is written on the
// runner and to give the runner's end-to-end tests known cases.
//
// A suite is a table of CaseDescriptor rows, sorted by name, handed to
// run_suite with the command line. A case body fails only through the failure
// primitives (assert_equal, assert_true, fail_case, ...) or by returning a
// failure message from its entry.

#include <iostream>
#include <numeric>
#include <vector>

#include "runner/runner.hpp"

namespace {

using runner::CaseDescriptor;
using runner::CaseEntry;
using runner::EntryResult;
using runner::PanicExpectation;

EntryResult passes() { return std::nullopt; }

EntryResult fails_with_assertion() {
    runner::assert_equal(2 + 2, 5, "arithmetic still works");
    return std::nullopt;
}

EntryResult fails_by_returning_message() { return "the entry returned a failure"; }

EntryResult raises_divide_by_zero() { runner::fail_case("attempt to divide by zero"); }

EntryResult raises_non_text_value() { throw 42; }

EntryResult prints_and_passes() {
    std::cout << "to standard output\n";
    std::cerr << "to standard error\n";
    return std::nullopt;
}

EntryResult prints_and_fails() {
    std::cout << "some context before the failure\n";
    runner::assert_true(false, "1 + 1 == 3");
    return std::nullopt;
}

// Output of threads that a case starts through captured_thread stays with the case.
EntryResult thread_prints() {
    std::thread helper = runner::captured_thread([] { std::cout << "hello from a helper thread\n"; });
    helper.join();
    return std::nullopt;
}

void bench_sum(runner::Bencher& bencher) {
    std::vector<std::uint64_t> numbers(1024, 3);
    bencher.set_bytes(numbers.size() * sizeof(std::uint64_t));
    bencher.iter([&] { return std::accumulate(numbers.begin(), numbers.end(), std::uint64_t{0}); });
}

// Every row of this suite names this file; line and column point at nothing in particular.
CaseDescriptor row(std::string name, CaseEntry entry) {
    CaseDescriptor descriptor;
    descriptor.end_col = 4 + name.size();
    descriptor.name = std::move(name);
    descriptor.source_file = "tests/runner/demo/demo_suite.cpp";
    descriptor.start_line = 1;
    descriptor.start_col = 4;
    descriptor.end_line = 1;
    descriptor.kind = runner::CaseKind::Unit;
    descriptor.entry = std::move(entry);
    return descriptor;
}

CaseDescriptor ignored(CaseDescriptor descriptor, std::optional<std::string> message) {
    descriptor.ignore = true;
    descriptor.ignore_message = std::move(message);
    return descriptor;
}

CaseDescriptor expecting(CaseDescriptor descriptor, PanicExpectation expectation) {
    descriptor.should_panic = std::move(expectation);
    return descriptor;
}

std::vector<CaseDescriptor> demo_cases() {
    using P = PanicExpectation;
    return {
        row("bench_sum", CaseEntry::benchmark_case(bench_sum)),
        row("fails_by_returning_message", CaseEntry::plain_case(fails_by_returning_message)),
        row("fails_with_assertion", CaseEntry::plain_case(fails_with_assertion)),
        ignored(row("ignored_plain", CaseEntry::plain_case(passes)), std::nullopt),
        ignored(row("ignored_with_reason", CaseEntry::plain_case(passes)), "needs a network"),
        expecting(row("panic_expected", CaseEntry::plain_case(raises_divide_by_zero)), P::expected()),
        expecting(row("panic_expected_but_passes", CaseEntry::plain_case(passes)), P::expected()),
        expecting(row("panic_non_text_value", CaseEntry::plain_case(raises_non_text_value)),
                  P::expected_with("divide")),
        expecting(row("panic_with_other_text", CaseEntry::plain_case(raises_divide_by_zero)),
                  P::expected_with("overflow")),
        expecting(row("panic_with_text", CaseEntry::plain_case(raises_divide_by_zero)),
                  P::expected_with("divide by zero")),
        row("passes", CaseEntry::plain_case(passes)),
        row("prints_and_fails", CaseEntry::plain_case(prints_and_fails)),
        row("prints_and_passes", CaseEntry::plain_case(prints_and_passes)),
        row("thread_prints", CaseEntry::plain_case(thread_prints)),
    };
}

}  // namespace

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), demo_cases());
    return 0;
}
