// A small suite whose cases end in every outcome and whose names and output
// hold the characters that JSON strings and XML documents must escape or
// cannot hold at all. The reports of its runs are compared with expected files.

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>
#include "runner/bench.hpp"
#include "runner/run_suite.hpp"
#include "runner/vocabulary/source_location.hpp"

namespace {

using runner::CaseDescriptor;
using runner::CaseEntry;
using runner::CaseKind;
using runner::EntryResult;

// Quote, tab, control byte, CDATA end, processing-instruction opener, carriage
// return, ill-formed UTF-8, a colour escape, DEL and the noncharacter U+FFFE.
constexpr std::string_view awkward_text =
    "quote \" tab \t ctl \x01 end ]]> pi <?x cr \r bad \xFF\xFE utf8 "
    "esc \x1b[31mred\x1b[0m del \x7F nonchar \xEF\xBF\xBE amp & lt < backslash \\ done";

EntryResult passes_quietly() { return std::nullopt; }

EntryResult passes_with_output() {
    std::cout << "hello from a passing case\n";
    return std::nullopt;
}

EntryResult fails_plainly() {
    std::cout << "about to fail\n";
    RUNNER_FAIL("plain failure");
}

EntryResult fails_with_awkward_output() {
    std::cout << awkward_text << '\n';
    RUNNER_FAIL("the output above is awkward");
}

// Expects a raised text containing a quote, an ampersand and a line break, and
// raises another one, so the mismatch message holds all three.
EntryResult raises_the_wrong_text() { RUNNER_FAIL("the & \"wrong\" text"); }

EntryResult returns_without_raising() { return std::nullopt; }

EntryResult prints_under_time_limit() {
    std::cout << "within no time at all\n";
    return std::nullopt;
}

EntryResult prints_tab() {
    std::cout << "tab\there\n";
    return std::nullopt;
}

void sums_a_block(runner::Bencher& bencher) {
    std::array<std::uint8_t, 64> block{};
    std::iota(block.begin(), block.end(), std::uint8_t{1});
    bencher.set_bytes(block.size());
    bencher.iter([&] { return std::accumulate(block.begin(), block.end(), 0u); });
}

CaseDescriptor row(std::string name, CaseEntry entry, CaseKind kind = CaseKind::Integration,
                   runner::SourceLocation where = runner::SourceLocation::current()) {
    CaseDescriptor descriptor;
    descriptor.name = std::move(name);
    descriptor.source_file = "tests/runner/reports_machine/awkward_suite.cpp";
    descriptor.start_line = where.line();
    descriptor.start_col = 5;
    descriptor.end_line = where.line();
    descriptor.end_col = 9;
    descriptor.kind = kind;
    descriptor.entry = std::move(entry);
    return descriptor;
}

CaseDescriptor ignored(CaseDescriptor descriptor, std::optional<std::string> message) {
    descriptor.ignore = true;
    descriptor.ignore_message = std::move(message);
    return descriptor;
}

CaseDescriptor expecting_failure(CaseDescriptor descriptor, runner::PanicExpectation expectation) {
    descriptor.should_panic = std::move(expectation);
    return descriptor;
}

std::vector<CaseDescriptor> case_table() {
    using runner::PanicExpectation;
    auto plain = [](EntryResult (*function)()) { return CaseEntry::plain_case(function); };
    std::vector<CaseDescriptor> table = {
        row("bench_sums_a_block", CaseEntry::benchmark_case(sums_a_block)),
        row("fails_plainly", plain(fails_plainly)),
        row("fails_with_awkward_output", plain(fails_with_awkward_output)),
        expecting_failure(row("fails_with_mismatch", plain(raises_the_wrong_text)),
                          PanicExpectation::expected_with("right & \"needle\"\nline two")),
        expecting_failure(row("fails_without_raising", plain(returns_without_raising)),
                          PanicExpectation::expected()),
        ignored(row("ignored_plain", plain(passes_quietly)), std::nullopt),
        ignored(row("ignored_with_reason", plain(passes_quietly)), "waits for the \"parser\" & friends"),
        row("name \"quoted\"", plain(passes_quietly)),
        row("name\ttab", plain(prints_tab)),
        row("name\x01" "control", plain(passes_quietly)),
        row("name ]]> cdata end", plain(passes_quietly)),
        row("name <? pi", plain(passes_quietly)),
        row("name\rcr", plain(passes_quietly)),
        row("name \xFF\xFE bad utf8", plain(passes_quietly)),
        row("passes_quietly", plain(passes_quietly)),
        row("passes_with_output", plain(passes_with_output)),
        // A unit case, so that a unit time limit of 0 ms fails it alone.
        row("unit::time_limit", plain(prints_under_time_limit), CaseKind::Unit),
    };
    // The runner takes the table in byte order of the names.
    std::sort(table.begin(), table.end(),
              [](const CaseDescriptor& a, const CaseDescriptor& b) { return a.name < b.name; });
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), case_table());
    return 0;
}
