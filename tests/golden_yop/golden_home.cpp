#include "tests/golden_yop/golden_home.hpp"
#include <system_error>
#include <utility>

#include "runner/abandonment.hpp"
#include "runner/platform/file_contents.hpp"
#include "runner/platform/temp_dir.hpp"
#include "runner/runner.hpp"
#include "tests/golden_yop/tool_run.hpp"

namespace golden {

GoldenHome GoldenHome::create() {
    // One step: a run abandoned meanwhile removes the whole home afterwards,
    // instead of racing with the making of .zivare, which would bring the
    // removed home back.
    return runner::abandon_safe([] {
        GoldenHome home(RUNNER_REQUIRE_OK(runner::golden::Home::try_create()));
        // From here on a failure unwinds through `home`, which removes the folder.
        RUNNER_REQUIRE_OK(runner::platform::create_directory(home.path() / ".zivare"));
        // Always the default tool, whatever YOP_BINARY says, so the text is made once.
        static const std::string settings = settings_text(normalized_path_text(default_tool_path()));
        RUNNER_REQUIRE_OK(runner::platform::write_file(home.path() / ".zivare" / "settings.json", settings));
        return home;
    });
}

std::string settings_text(std::string_view tool_text) {
    std::string text = R"({"env":{"YOP":")";
    text += tool_text;
    text += R"(","LIVE":")";
    text += tool_text;
    text += R"( live"},"hooks":{}})";
    return text;
}

bool path_exists(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace golden
