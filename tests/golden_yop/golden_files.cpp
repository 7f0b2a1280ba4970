#include "tests/golden_yop/golden_files.hpp"

#include <utility>

#include "runner/platform/file_contents.hpp"
#include "runner/runner.hpp"
#include "tests/golden_yop/suite_source_dir.hpp"

namespace golden {
namespace {

using runner::golden::parse_exit_code;
using runner::golden::read_failure_message;
using runner::golden::read_text_file;
using runner::golden::trim_white_space;

}  // namespace

std::filesystem::path golden_dir() { return suite_source_dir() / "tests/golden/yop"; }

runner::golden::GoldenFolder golden_folder() { return runner::golden::GoldenFolder(golden_dir()); }

std::filesystem::path golden_file(std::string_view key, std::string_view extension) {
    return golden_folder().file(key, extension);
}







































// The checks below raise their failures themselves, rather than through
// runner::golden::read_exit_code_file, so that each failure names the line
// of the step that failed: reading (line 73), parsing (line 74), or reading
// the standard output's file (line 80). The suite's expected reports hold
// these positions; keep the functions where they are.
std::int32_t golden_exit_code(std::string_view key) {
    std::filesystem::path file = golden_file(key, ".exitcode");
    auto text = read_text_file(file);
    if (!text) RUNNER_FAIL(read_failure_message(file, text.error()));
    return RUNNER_REQUIRE_OK(parse_exit_code(trim_white_space(text.value())));
}

runner::Bytes golden_stdout(std::string_view key) {
    std::filesystem::path file = golden_file(key, ".stdout");
    auto bytes = runner::platform::read_file(file);
    if (!bytes) RUNNER_FAIL(read_failure_message(file, bytes.error()));
    return std::move(bytes).value();
}

}  // namespace golden
