/*
 * Turns an environment variable's text into a path, refusing an empty value like a missing one.
 */
#include "cli_cases/settings.hpp"

#include "runner/golden/tool_run.hpp"

namespace cli_cases {

runner::Result<std::filesystem::path, std::string> path_from_environment(const char* name, const char* meaning) {
    std::optional<std::string> value = runner::golden::env_text(name);
    if (!value || value->empty())
        return runner::Err{std::string(name) + " must name " + meaning + ", but it is " +
                           (value ? "empty" : "not set")};
    // The char8_t copy makes the path read the bytes as UTF-8, not in the Windows code page.
    return std::filesystem::path(std::u8string(value->begin(), value->end()));
}

}  // namespace cli_cases
