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

// Runs `program` with `arguments` (the program name is added in front), with
// standard input empty and both outputs collected. Variables that steer the
// runner (TEST_*, TERM, ...) are unset unless `changes` sets them, so tests do
// not depend on the environment they run in. When `stdout_path` is given,
// standard output goes to that file instead of a pipe.
// This process's environment with the steering variables unset and `changes`
// applied, as "NAME=value" entries.
std::vector<std::string> child_environment(const EnvironmentChanges& changes);

ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const EnvironmentChanges& changes = {},
                      const std::optional<std::string>& stdout_path = std::nullopt);

}  // namespace runner::test_support
