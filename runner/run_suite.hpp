#pragma once

#include <string>
#include <vector>

#include "runner/engine/case_descriptor.hpp"

namespace runner {

// What a hand-built row's plain entry returns: nothing on success, or a
// failure message.
using engine::EntryResult;

// The cases that RUNNER_CASE and RUNNER_TABLE_CASE declared in this
// executable, as the table that run_suite takes.
using engine::registered_cases;

// The runner's entry: parses `arguments` (program name first), then shows the
// help, rejects the command line, lists, or runs the cases of `table`, which
// must be sorted by name. Returns the process's exit status: 0, or 101 after
// an error or a failed case. Fatal runner failures end the process directly.
[[nodiscard]] int run_suite_status(const std::vector<std::string>& arguments,
                                   const std::vector<engine::CaseDescriptor>& table);

// As run_suite_status, but ends the process with status 101 instead of
// returning it; returns only when the status is 0.
void run_suite(const std::vector<std::string>& arguments, const std::vector<engine::CaseDescriptor>& table);

// Collects argv into the argument list run_suite takes.
std::vector<std::string> arguments_of(int argc, char** argv);

}  // namespace runner
