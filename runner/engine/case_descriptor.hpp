#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace runner::engine {

class Bencher;

// What a plain case's entry returns: nothing on success, or a failure message.
using EntryResult = std::optional<std::string>;
using CaseFunction = std::function<EntryResult()>;
using BenchFunction = std::function<void(Bencher&)>;

// Picks a case's time thresholds and its JUnit class name.
enum class CaseKind { Unit, Integration, Documentation, Unknown };

// Whether a case passes only by raising a failure.
struct PanicExpectation {
    enum class Kind { None, Expected, ExpectedWithText };
    Kind kind = Kind::None;
    std::string required_text;  // only for ExpectedWithText

    static PanicExpectation none() { return {}; }
    static PanicExpectation expected() { return {Kind::Expected, {}}; }
    static PanicExpectation expected_with(std::string text) {
        return {Kind::ExpectedWithText, std::move(text)};
    }
};

// How a case is started. Tables hold plain cases and benchmarks; selection
// turns a benchmark into BenchmarkAsCase when benchmarks are not requested,
// which runs its body once like a plain case.
struct CaseEntry {
    enum class Kind { Plain, Benchmark, BenchmarkAsCase };
    Kind kind = Kind::Plain;
    CaseFunction plain;       // set for Plain
    BenchFunction benchmark;  // set for Benchmark and BenchmarkAsCase

    static CaseEntry plain_case(CaseFunction function) {
        return {Kind::Plain, std::move(function), {}};
    }
    static CaseEntry benchmark_case(BenchFunction function) {
        return {Kind::Benchmark, {}, std::move(function)};
    }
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

    bool is_benchmark() const { return entry.kind == CaseEntry::Kind::Benchmark; }
};

}  // namespace runner::engine
