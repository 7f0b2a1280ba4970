#pragma once

// The golden suite's own checks, as macros so that a failure names the
// position of the check's first character (object-like, as the runner's own
// checks are: runner/engine/check_site.hpp). With GOLDEN_UPDATE=1 in the
// environment, the exit-code and standard-output checks record what the tool
// answered in the golden files instead of comparing (record_golden_file,
// runner/golden/golden_files.hpp); marker checks are no golden files and
// compare all the same.

#include <string_view>

#include "runner/engine/check_site.hpp"
#include "runner/vocabulary/source_location.hpp"

#include "tests/golden_yop/tool_run.hpp"

// GOLDEN_ASSERT_EXIT_CODE(run, key): the run's exit code equals the one in
// the golden file of `key`; else the case fails with "exit code mismatch for
// <key>" and both codes.
#define GOLDEN_ASSERT_EXIT_CODE \
    ::runner::engine::located(&::golden::assert_golden_exit_code, ::runner::SourceLocation::current())

// GOLDEN_ASSERT_STDOUT(run, key): the run's standard output equals the bytes
// of the golden file of `key`.
#define GOLDEN_ASSERT_STDOUT \
    ::runner::engine::located(&::golden::assert_golden_stdout, ::runner::SourceLocation::current())

// GOLDEN_ASSERT_STDERR_CONTAINS(run, marker, failure_text): the run's standard
// error contains `marker`; else the case fails with `failure_text` followed by
// the whole standard error.
#define GOLDEN_ASSERT_STDERR_CONTAINS \
    ::runner::engine::located(&::golden::assert_stderr_contains, ::runner::SourceLocation::current())

namespace golden {

void assert_golden_exit_code(const ToolRun& run, std::string_view key, runner::SourceLocation where);
void assert_golden_stdout(const ToolRun& run, std::string_view key, runner::SourceLocation where);
void assert_stderr_contains(const ToolRun& run, std::string_view marker, std::string_view failure_text,
                            runner::SourceLocation where);

}  // namespace golden
