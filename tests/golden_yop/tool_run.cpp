#include "tests/golden_yop/tool_run.hpp"

#include <utility>

#include "runner/platform/path_text.hpp"
#include "tests/golden_yop/suite_source_dir.hpp"

namespace golden {
namespace {

// Every child sees `home` as its home and `tool_text` as the tool it belongs to.
ToolCommand with_home(ToolCommand command, const std::filesystem::path& home, const std::string& tool_text) {
    command.env("HOME", runner::platform::path_to_utf8(home))
        .env("USERPROFILE", runner::platform::path_to_utf8(home))
        .env("VEK_HOME", runner::platform::path_to_utf8(home / ".vek"))
        .env("YOP", tool_text)
        .env("LIVE", tool_text + " live");
    return command;
}

}  // namespace

// TOOL_FILE_NAME comes from the build: yop, or yop.exe where executables carry that extension.
std::filesystem::path default_tool_path() {
    // Fixed by the build, so joined once rather than for every command.
    static const std::filesystem::path path = suite_source_dir() / "target" / "debug" / TOOL_FILE_NAME;
    return path;
}

std::filesystem::path tool_path() { return runner::golden::tool_path_from("YOP_BINARY", default_tool_path()); }

ToolCommand tool_command(const std::filesystem::path& home) {
    std::filesystem::path tool = tool_path();
    std::string tool_text = normalized_path_text(tool);
    return with_home(ToolCommand{.program = std::move(tool)}, home, tool_text);
}

ToolCommand pipeline_command(const std::filesystem::path& home, std::string script) {
    return with_home(ToolCommand{.program = "bash", .arguments = {"-c", std::move(script)}}, home,
                     normalized_path_text(default_tool_path()));
}

}  // namespace golden
