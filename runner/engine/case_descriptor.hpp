#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runner/engine/case_attributes.hpp"

namespace runner::engine {

// What a plain case's entry returns: nothing on success, or a failure message.
using EntryResult = std::optional<std::string>;

// The entry's answer to a termination status: success for 0, else a message
// naming the status.
EntryResult termination_result(int status);

using CaseFunction = std::function<EntryResult()>;
using BenchFunction = std::function<void(Bencher&)>;

// How a case is started. Tables hold plain cases and benchmarks; selection
// turns a benchmark into BenchmarkAsCase when benchmarks are not requested,
// which runs its body once like a plain case.
struct CaseEntry {
    enum class Kind { Plain, Benchmark, BenchmarkAsCase };
    Kind kind = Kind::Plain;
    CaseFunction plain;       // set for Plain
    BenchFunction benchmark;  // set for Benchmark and BenchmarkAsCase

    static CaseEntry plain_case(CaseFunction function) { return {Kind::Plain, std::move(function), {}}; }
    static CaseEntry benchmark_case(BenchFunction function) { return {Kind::Benchmark, {}, std::move(function)}; }
};

// Static description of one case: one row of a suite's table.
struct CaseDescriptor {
    std::string name;
    bool ignore = false;
    std::optional<std::string> ignore_message;
    std::string source_file;  // relative to the project folder, with "/" separators
    std::uint64_t start_line = 0;
    std::uint64_t start_col = 0;
    std::uint64_t end_line = 0;
    std::uint64_t end_col = 0;
    PanicExpectation should_panic;
    bool compile_fail = false;
    bool no_run = false;
    CaseKind kind = CaseKind::Unknown;
    CaseEntry entry;
    // The class the JUnit report puts the case in, for a table whose cases
    // come from elsewhere than C++ (a folder of case folders); empty: the
    // class of its kind.
    std::string report_class = {};

    bool is_benchmark() const { return entry.kind == CaseEntry::Kind::Benchmark; }
};

// Sorts `rows` by name (byte order) in place, keeping the order of rows with
// one name, without a second copy of the rows.
void sort_by_name(std::vector<CaseDescriptor>& rows);

// Every case registered in this executable, sorted by name. Two cases with
// one name end the process with status 101 and a message naming both positions.
// The table is the registry itself, sorted in place, so that a run refers to
// the one table rather than to a copy of it.
const std::vector<CaseDescriptor>& registered_cases();

}  // namespace runner::engine
