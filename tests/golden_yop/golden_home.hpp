#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "runner/golden/home.hpp"

namespace golden {

// A case's own home (runner::golden::Home) holding only .zivare/settings.json
// when it is made, which names the suite's default tool.
class GoldenHome {
public:
    // Makes a fresh home with its settings file or fails the case, leaving nothing behind.
    static GoldenHome create();

    // The home's absolute path.
    const std::filesystem::path& path() const { return home_.path(); }

private:
    explicit GoldenHome(runner::golden::Home home) : home_(std::move(home)) {}
    runner::golden::Home home_;
};

// The settings file's text for the tool whose normalised path text is `tool_text`.
std::string settings_text(std::string_view tool_text);

// Whether anything, file or directory, exists at `path`; false when that cannot be told.
bool path_exists(const std::filesystem::path& path);

}  // namespace golden
