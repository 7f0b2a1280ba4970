#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "runner/platform/abandonment.hpp"
#include "runner/platform/io_error.hpp"
#include "runner/vocabulary/result.hpp"

namespace golden {

// A case's own home directory, ".tmp" and six random characters in the
// system's temporary directory, holding only .zivare/settings.json when it is
// made. Its owner deletes it with everything in it, also while a failed check
// unwinds, and so does the runner when it abandons the case; errors while
// deleting are ignored. Read-only directories the tool left in it are deleted
// too; symbolic links in it are not followed.
class GoldenHome {
public:
    // Makes a fresh home or fails the case, leaving nothing behind.
    static GoldenHome create();

    GoldenHome(GoldenHome&& other) noexcept;
    GoldenHome& operator=(GoldenHome&& other) noexcept;
    GoldenHome(const GoldenHome&) = delete;
    GoldenHome& operator=(const GoldenHome&) = delete;
    ~GoldenHome();

    // The home's absolute path.
    const std::filesystem::path& path() const { return path_; }

private:
    explicit GoldenHome(std::filesystem::path path);
    std::filesystem::path path_;
    runner::platform::AbandonUndo removal_;
};

// The settings file's text for the tool whose normalised path text is `tool_text`.
std::string settings_text(std::string_view tool_text);

// ".tmp" followed by six characters, each drawn uniformly from A-Z, a-z and 0-9.
std::string random_home_name();

// Makes the directory `base`/name for the first name from `next_name` that is
// not taken, trying at most 65536 names. Any error other than a taken name
// ends the search at once.
runner::Result<std::filesystem::path, runner::platform::IoError> create_home_dir(
    const std::filesystem::path& base, const std::function<std::string()>& next_name);

// Whether anything, file or directory, exists at `path`; false when that cannot be told.
bool path_exists(const std::filesystem::path& path);

}  // namespace golden
