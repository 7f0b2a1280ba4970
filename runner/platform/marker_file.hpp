#pragma once

#include <filesystem>

#include "runner/platform/io_error.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::platform {

// Creates the file at `path` when it is absent; an existing file keeps its content.
IoStatus touch_file(const std::filesystem::path& path);

// A file that exists while its owner lives: created (or kept, when it is
// already there) by create, removed by the destructor. A process that dies
// without unwinding leaves it behind, which is its purpose.
class MarkerFile {
public:
    static Result<MarkerFile, IoError> create(std::filesystem::path path);

    MarkerFile(MarkerFile&& other) noexcept;
    MarkerFile& operator=(MarkerFile&&) = delete;
    MarkerFile(const MarkerFile&) = delete;
    MarkerFile& operator=(const MarkerFile&) = delete;
    ~MarkerFile();

private:
    explicit MarkerFile(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

}  // namespace runner::platform
