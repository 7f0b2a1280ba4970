#pragma once

// A case's own fresh home folder, removed with everything in it when the
// case is done with it.

#include <filesystem>

#include "runner/abandonment.hpp"
#include "runner/io_error.hpp"
#include "runner/vocabulary/result.hpp"
#include "runner/vocabulary/source_location.hpp"

namespace runner::golden {

// A case's own home folder: ".tmp" and six random letters and digits in the
// run's temporary folder (TEST_TMPDIR, else the system's), empty when it is made.
// Its owner removes it with everything in it when destroyed, also while a
// failed check unwinds, and so does the runner when it abandons the case or the run is interrupted.
// Folders the tool made read-only are removed too; symbolic links in it are
// removed, never followed. Errors while removing are ignored.
class Home {
public:
    // Makes a fresh home or fails the case at `where`, leaving nothing behind.
    static Home create(SourceLocation where = SourceLocation::current());
    // Makes a fresh home, or gives the error, leaving nothing behind.
    static Result<Home, IoError> try_create();

    Home(Home&& other) noexcept;
    Home& operator=(Home&& other) noexcept;
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
    ~Home();

    // The home's absolute path.
    const std::filesystem::path& path() const { return path_; }

private:
    Home(std::filesystem::path path, AbandonUndo removal);
    std::filesystem::path path_;
    AbandonUndo removal_;
};

}  // namespace runner::golden
