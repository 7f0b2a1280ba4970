#include "tests/golden_yop/tool_run.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "runner/platform/environment.hpp"
#include "runner/vocabulary/utf8.hpp"
#include "tests/golden_yop/suite_source_dir.hpp"

namespace golden {
namespace {

using runner::platform::Command;

// Every child sees `home` as its home and `tool_text` as the tool it belongs to.
Command with_home(Command command, const std::filesystem::path& home, const std::string& tool_text) {
    command.env("HOME", home.string())
        .env("USERPROFILE", home.string())
        .env("VEK_HOME", (home / ".vek").string())
        .env("YOP", tool_text)
        .env("LIVE", tool_text + " live");
    return command;
}

std::string_view as_text(const runner::Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// TOOL_FILE_NAME comes from the build: yop, or yop.exe where executables carry that extension.
std::filesystem::path default_tool_path() {
    // Fixed by the build, so joined once rather than for every command.
    static const std::filesystem::path path = suite_source_dir() / "target" / "debug" / TOOL_FILE_NAME;
    return path;
}

std::filesystem::path tool_path() {
    if (std::optional<std::string> value = runner::platform::env_text("YOP_BINARY")) return *value;
    return default_tool_path();
}

std::string normalized_path_text(const std::filesystem::path& path) {
    std::string text = runner::utf8_lossy(path.string());
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

Command tool_command(const std::filesystem::path& home) {
    std::filesystem::path tool = tool_path();
    std::string tool_text = normalized_path_text(tool);
    return with_home(Command{.program = std::move(tool), .arguments = {}, .environment = {}}, home, tool_text);
}

Command pipeline_command(const std::filesystem::path& home, std::string script) {
    return with_home(Command{.program = "bash", .arguments = {"-c", std::move(script)}, .environment = {}}, home,
                     normalized_path_text(default_tool_path()));
}

runner::Result<ToolRun, runner::platform::IoError> run_captured(const Command& command) {
    auto spawned = runner::platform::Child::spawn(command);
    if (!spawned) return runner::Err{std::move(spawned).error()};
    runner::platform::Child child = std::move(spawned).value();

    // The tool sees end of input at once; both outputs are drained together
    // while it runs, and a stream that failed to read counts as empty.
    child.close_stdin();
    runner::platform::ChildOutput output = child.read_outputs();
    auto status = child.wait();
    if (!status) return runner::Err{std::move(status).error()};
    ToolRun run;
    run.status = status.value();
    if (output.stdout_bytes) run.stdout_bytes = std::move(output.stdout_bytes).value();
    if (output.stderr_bytes) run.stderr_bytes = std::move(output.stderr_bytes).value();
    return run;
}

std::int32_t exit_code(const runner::platform::ExitStatus& status) { return status.code.value_or(-1); }

std::string stderr_text(const ToolRun& run) { return runner::utf8_lossy(as_text(run.stderr_bytes)); }

bool stderr_contains(const ToolRun& run, std::string_view marker) {
    return stderr_text(run).find(marker) != std::string::npos;
}

}  // namespace golden
