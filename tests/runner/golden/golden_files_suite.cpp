// A suite whose cases hold made-up tool runs to the golden files in
// golden_files_suite/ (or the folder GOLDEN_FILES_SUITE_DIR names), for the
// end-to-end test of what a golden-file mismatch reports.

#include <string_view>
#include "runner/golden/golden_files.hpp"
#include "runner/platform/environment.hpp"
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

namespace {

using runner::golden::GoldenFolder;
using runner::golden::ToolRun;
constexpr runner::CaseKind integration = runner::CaseKind::Integration;

GoldenFolder golden_folder() {
    return GoldenFolder(runner::platform::env_text("GOLDEN_FILES_SUITE_DIR").value_or(GOLDEN_FILES_SUITE_DIR));
}

runner::Bytes bytes_of(std::string_view text) { return runner::Bytes(text.begin(), text.end()); }

ToolRun run_of(int code, std::string_view out) {
    return ToolRun{.code = code, .signal = {}, .stdout_bytes = bytes_of(out), .stderr_bytes = {}};
}

}  // namespace

// The folder's checks as macros, so that a failure names the check's first
// character under every compiler (see runner::located).
#define CHECK_EXIT_CODE ::runner::located(&GoldenFolder::check_exit_code, ::runner::SourceLocation::current())
#define CHECK_STDOUT ::runner::located(&GoldenFolder::check_stdout, ::runner::SourceLocation::current())
#define CHECK_STDERR ::runner::located(&GoldenFolder::check_stderr, ::runner::SourceLocation::current())
#define CHECK_BYTES ::runner::located(&GoldenFolder::check_bytes, ::runner::SourceLocation::current())

RUNNER_CASE(same_output, integration) {
    CHECK_STDOUT(golden_folder(), run_of(0, "same\n"), "same");
}

RUNNER_CASE(text_output_differs, integration) {
    ToolRun run = run_of(0, "apple\ncherry\r\ndate");
    CHECK_EXIT_CODE(golden_folder(), run, "fruits");
    CHECK_STDOUT(golden_folder(), run, "fruits");
}

RUNNER_CASE(exit_code_differs, integration) {
    CHECK_EXIT_CODE(golden_folder(), run_of(3, ""), "failing");
}

RUNNER_CASE(binary_output_differs, integration) {
    CHECK_BYTES(golden_folder(), bytes_of(std::string_view("\x89PNG\x00\x01\x03\x04", 8)), "image.bin");
}

RUNNER_CASE(golden_file_missing, integration) {
    CHECK_STDERR(golden_folder(), run_of(0, ""), "fruits");
}
