#pragma once

// Where the cases and the tool are: the environment variables CLI_CASES_DIR
// and CLI_CASES_TOOL.

#include <filesystem>
#include <string>

#include "runner/vocabulary/result.hpp"

namespace cli_cases {

inline constexpr const char* cases_folder_variable = "CLI_CASES_DIR";
inline constexpr const char* tool_variable = "CLI_CASES_TOOL";

// The path in the variable `name`, or the one-line message (without "error: ")
// saying that it is unset, empty or not Unicode text; `meaning` says what the
// variable must name ("the folder of case folders").
runner::Result<std::filesystem::path, std::string> path_from_environment(const char* name, const char* meaning);

}  // namespace cli_cases
