#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace runner::test_support {

// What a finished child wrote and how it ended.
struct ChildResult {
    int status = -1;  // exit status, or -1 when ended by a signal
    std::string out;
    std::string err;
};

// Environment changes for the child: a value sets the variable, nothing unsets it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// Variables that steer the runner or the suites (TEST_*, TERM, ...): a child
// starts without them unless a test sets them, so that tests do not depend on
// the environment they run in.
const std::vector<std::string>& steering_variables();

// Runs `program` with `arguments` (the program name is added in front), with
// standard input empty and both outputs collected, the steering variables
// unset and `changes` applied.
ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const EnvironmentChanges& changes = {});

// POSIX builds only (nothing defines them elsewhere):

// As run_child, with standard output going to the file at `stdout_path`
// (created or truncated) instead of a pipe; `out` stays empty.
ChildResult run_child_into_file(const std::string& program, const std::vector<std::string>& arguments,
                                const EnvironmentChanges& changes, const std::string& stdout_path);

// This process's environment with the steering variables unset and `changes`
// applied, as "NAME=value" entries.
std::vector<std::string> child_environment(const EnvironmentChanges& changes);

}  // namespace runner::test_support
