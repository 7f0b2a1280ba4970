#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "runner/engine/result.hpp"
#include "runner/platform/io_error.hpp"

namespace runner::engine {

// A run or listing log: created empty, written line by line, closed by its
// destructor.
class LogFile {
public:
    // Creates the file at `path`, emptying it when it exists.
    static Result<LogFile, platform::IoError> create(const std::string& path);

    // Writes all of `bytes` and hands them to the system at once, so that a
    // full disk or a lost file shows up at the line that hit it.
    platform::IoStatus write(std::string_view bytes);

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    explicit LogFile(std::FILE* file) : file_(file) {}
    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace runner::engine
