#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "runner/platform/abandonment.hpp"
#include "runner/platform/io_error.hpp"
#include "runner/vocabulary/result.hpp"
#include "runner/vocabulary/source_location.hpp"

namespace runner::golden {

// A case's own home folder: ".tmp" and six random letters and digits in the
// run's temporary folder (platform::run_temp_dir), empty when it is made.
// Its owner removes it with everything in it when destroyed, also while a
// failed check unwinds, and so does the runner when it abandons the case or the run is interrupted.
// Folders the tool made read-only are removed too; symbolic links in it are
// removed, never followed. Errors while removing are ignored.
class Home {
public:
    // Makes a fresh home or fails the case at `where`, leaving nothing behind.
    static Home create(SourceLocation where = SourceLocation::current());
    // Makes a fresh home, or gives the error, leaving nothing behind.
    static Result<Home, platform::IoError> try_create();

    Home(Home&& other) noexcept;
    Home& operator=(Home&& other) noexcept;
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
    ~Home();

    // The home's absolute path.
    const std::filesystem::path& path() const { return path_; }

private:
    explicit Home(std::filesystem::path path);
    std::filesystem::path path_;
    platform::AbandonUndo removal_;
};

// ".tmp" followed by six characters, each drawn uniformly from A-Z, a-z and 0-9.
std::string random_home_name();

// Makes the folder `base`/name for the first name from `next_name` that is
// not taken, trying at most 65536 names; `base` itself is not made. Any error
// other than a taken name ends the search at once. When every name was taken
// the error is AlreadyExists, "too many temporary files exist", naming `base`.
Result<std::filesystem::path, platform::IoError> create_home_dir(const std::filesystem::path& base,
                                                                 const std::function<std::string()>& next_name);

}  // namespace runner::golden
