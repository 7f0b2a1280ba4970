#pragma once

// Running a table of cases: the entry a suite's main calls (run_suite, with
// the table itself or with a provider of it), the cases that RUNNER_CASE
// declared, and the full CaseDescriptor of a table built by hand.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/engine/case_descriptor.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner {

// A row of a table (also in runner/runner.hpp, complete here).
using engine::CaseDescriptor;
using engine::CaseEntry;

// What a hand-built row's plain entry returns: nothing on success, or a
// failure message.
using engine::EntryResult;

// The bodies a CaseEntry holds: a plain case's, a benchmark's.
using engine::BenchFunction;
using engine::CaseFunction;

// Sorts a hand-built table by name, as run_suite takes it.
using engine::sort_by_name;

// The cases that RUNNER_CASE and RUNNER_TABLE_CASE declared in this
// executable, as the table that run_suite takes.
using engine::registered_cases;

// What the command line asks a table for: to list its cases, or to run them.
enum class TableUse { Listing, Run };

// Makes the table for a listing or a run (sorted by name), or gives the
// one-line message, without "error: ", that says why it cannot.
using TableProvider = std::function<Result<std::vector<CaseDescriptor>, std::string>(TableUse)>;

// The runner's entry: parses `arguments` (program name first), then shows the
// help, rejects the command line, lists, or runs the cases of `table`, which
// must be sorted by name. Returns the process's exit status: 0, or 101 after
// an error or a failed case. Fatal runner failures end the process directly.
[[nodiscard]] int run_suite_status(const std::vector<std::string>& arguments, const std::vector<CaseDescriptor>& table);

// As above, for a table that costs something to make or needs settings of its
// own: `provider` is called once, right after the command line is read and
// only when it asks for a listing or a run, never for the help or a refused
// command line. When it gives a message instead, the run ends with "error: "
// and the message on standard error, and status 101.
[[nodiscard]] int run_suite_status(const std::vector<std::string>& arguments, const TableProvider& provider);

// As above, for a suite whose cases are not C++: its help text ends with
// `cases_help` (an empty line, a heading and what its cases are) instead of
// the section on RUNNER_CASE and its attributes.
[[nodiscard]] int run_suite_status(const std::vector<std::string>& arguments, const TableProvider& provider,
                                   std::string_view cases_help);

// As run_suite_status, but ends the process with status 101 instead of
// returning it; returns only when the status is 0.
void run_suite(const std::vector<std::string>& arguments, const std::vector<CaseDescriptor>& table);
void run_suite(const std::vector<std::string>& arguments, const TableProvider& provider);
void run_suite(const std::vector<std::string>& arguments, const TableProvider& provider, std::string_view cases_help);

// Collects argv into the argument list run_suite takes.
std::vector<std::string> arguments_of(int argc, char** argv);

}  // namespace runner
