#pragma once

// One case's run: the tool started in a fresh home as the case folder asks,
// its answers held against the folder's exitcode, stdout and stderr files,
// or recorded into them under GOLDEN_UPDATE=1.

#include <filesystem>

#include "cli_cases/case_inputs.hpp"
#include "runner/golden/tool_run.hpp"

namespace cli_cases {

// The command for the case whose inputs are `inputs`, run in `home`: HOME and
// USERPROFILE name the home, which is also the working folder; the case's
// `env` lines then apply in order, a later line winning over an earlier one.
runner::golden::ToolCommand tool_command(const std::filesystem::path& tool, const CaseInputs& inputs,
                                         const std::filesystem::path& home);

// Runs the case in `folder` against `tool`; a folder that cannot be used,
// a tool that cannot be started and every mismatch fail the case.
void run_case(const std::filesystem::path& folder, const std::filesystem::path& tool);

}  // namespace cli_cases
