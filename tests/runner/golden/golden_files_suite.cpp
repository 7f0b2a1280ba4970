// A suite whose cases hold made-up tool runs to the golden files in
// golden_files_suite/ (or the folder GOLDEN_FILES_SUITE_DIR names), for the
// end-to-end test of what a golden-file mismatch reports.

#include <string_view>

#include "runner/golden/golden_files.hpp"
#include "runner/platform/environment.hpp"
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

RUNNER_CASE(same_output, integration) {
    golden_folder().check_stdout(run_of(0, "same\n"), "same");
}

RUNNER_CASE(text_output_differs, integration) {
    ToolRun run = run_of(0, "apple\ncherry\r\ndate");
    golden_folder().check_exit_code(run, "fruits");
    golden_folder().check_stdout(run, "fruits");
}

RUNNER_CASE(exit_code_differs, integration) {
    golden_folder().check_exit_code(run_of(3, ""), "failing");
}

RUNNER_CASE(binary_output_differs, integration) {
    golden_folder().check_bytes(bytes_of(std::string_view("\x89PNG\x00\x01\x03\x04", 8)), "image.bin");
}

RUNNER_CASE(golden_file_missing, integration) {
    golden_folder().check_stderr(run_of(0, ""), "fruits");
}

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), runner::registered_cases());
    return 0;
}
