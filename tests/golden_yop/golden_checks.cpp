#include "tests/golden_yop/golden_checks.hpp"

#include <string>

#include "runner/golden/golden_files.hpp"
#include "runner/runner.hpp"
#include "tests/golden_yop/golden_files.hpp"

namespace golden {

void assert_golden_exit_code(const ToolRun& run, std::string_view key, runner::SourceLocation where) {
    const std::int32_t actual = exit_code(run);
    if (runner::golden::golden_update_requested()) {
        runner::golden::record_exit_code_file(golden_file(key, ".exitcode"), actual, where);
        return;
    }
    // The golden file is read only now, after the tool has ended.
    runner::assert_equal(actual, golden_exit_code(key), "exit code mismatch for " + std::string(key), where);
}

// Unlike GoldenFolder::check_stdout, a mismatch shows only the two byte lists:
// the suite's failure texts stay as they always were.
void assert_golden_stdout(const ToolRun& run, std::string_view key, runner::SourceLocation where) {
    if (runner::golden::golden_update_requested()) {
        const runner::Bytes& observed = run.stdout_bytes;
        runner::golden::record_golden_file(golden_file(key, ".stdout"),
                                           {reinterpret_cast<const char*>(observed.data()), observed.size()}, where);
        return;
    }
    runner::assert_equal(run.stdout_bytes, golden_stdout(key), where);
}

void assert_stderr_contains(const ToolRun& run, std::string_view marker, std::string_view failure_text,
                            runner::SourceLocation where) {
    if (!stderr_contains(run, marker)) runner::fail_case(std::string(failure_text) + stderr_text(run), where);
}

}  // namespace golden
