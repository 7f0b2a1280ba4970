#pragma once

// The case table: one case per direct subfolder of the folder of cases.

#include <filesystem>
#include <string>
#include <vector>

#include "runner/run_suite.hpp"
#include "runner/vocabulary/result.hpp"

namespace cli_cases {

// A case per folder in `cases_folder` (plain files there are not cases),
// named after the folder and sorted by name, each running `tool` when it
// runs. Its position is its `cmd` file, line 1, column 1, the path written as
// `cases_folder` was, with "/" separators, and its JUnit class is that
// folder, written the same way. Fails with a one-line message
// (without "error: ") when the folder cannot be read.
runner::Result<std::vector<runner::CaseDescriptor>, std::string> case_table(const std::filesystem::path& cases_folder,
                                                                            const std::filesystem::path& tool);

// The case's name: the folder's name in its one-line form (line feeds,
// control characters and bytes that are not UTF-8 escaped, see
// runner/vocabulary/debug_form.hpp).
std::string case_name(const std::filesystem::path& folder_name);

}  // namespace cli_cases
