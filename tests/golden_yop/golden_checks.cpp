#include "tests/golden_yop/golden_checks.hpp"

#include <string>

#include "runner/runner.hpp"
#include "tests/golden_yop/golden_files.hpp"
#include "tests/golden_yop/golden_update.hpp"

namespace golden {

void assert_golden_exit_code(const ToolRun& run, std::string_view key, std::source_location where) {
    const std::int32_t actual = exit_code(run.status);
    if (golden_update_requested()) {
        record_exit_code(key, actual);
        return;
    }
    // The golden file is read only now, after the tool has ended.
    runner::assert_equal(actual, golden_exit_code(key), "exit code mismatch for " + std::string(key), where);
}

void assert_golden_stdout(const ToolRun& run, std::string_view key, std::source_location where) {
    if (golden_update_requested()) {
        record_stdout(key, run.stdout_bytes);
        return;
    }
    runner::assert_equal(run.stdout_bytes, golden_stdout(key), where);
}

void assert_stderr_contains(const ToolRun& run, std::string_view marker, std::string_view failure_text,
                            std::source_location where) {
    if (!stderr_contains(run, marker)) runner::fail_case(std::string(failure_text) + stderr_text(run), where);
}

}  // namespace golden
