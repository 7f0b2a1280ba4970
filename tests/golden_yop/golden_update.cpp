#include "tests/golden_yop/golden_update.hpp"

#include <optional>
#include <string>

#include "runner/platform/console.hpp"
#include "runner/platform/environment.hpp"
#include "runner/platform/file_contents.hpp"
#include "runner/runner.hpp"
#include "runner/vocabulary/utf8.hpp"
#include "tests/golden_yop/golden_files.hpp"

namespace golden {
namespace {

// The exit code the file holds, read as golden_exit_code reads it; nothing
// when it cannot be read or does not hold one.
std::optional<std::int32_t> recorded_exit_code(const std::filesystem::path& file) {
    auto bytes = runner::platform::read_file(file);
    if (!bytes) return std::nullopt;
    std::string text(bytes.value().begin(), bytes.value().end());
    if (!runner::is_valid_utf8(text)) return std::nullopt;
    auto parsed = parse_exit_code(trim_white_space(text));
    if (!parsed) return std::nullopt;
    return parsed.value();
}

void rewrite(const std::filesystem::path& file, std::string_view content) {
    RUNNER_REQUIRE_OK(runner::platform::write_file(file, content));
    // Straight to the console, past the case's captured output, so that the
    // developer sees every rewritten file whatever the run's options.
    (void)runner::platform::write_stderr("golden file rewritten: " + runner::utf8_lossy(file.string()) + "\n");
}

}  // namespace

bool golden_update_requested() { return runner::platform::env_text("GOLDEN_UPDATE") == "1"; }

void record_exit_code(std::string_view key, std::int32_t observed) {
    std::filesystem::path file = golden_file(key, ".exitcode");
    if (recorded_exit_code(file) != observed) rewrite(file, std::to_string(observed) + "\n");
}

void record_stdout(std::string_view key, const runner::Bytes& observed) {
    std::filesystem::path file = golden_file(key, ".stdout");
    auto recorded = runner::platform::read_file(file);
    if (!recorded || recorded.value() != observed) rewrite(file, std::string(observed.begin(), observed.end()));
}

}  // namespace golden
