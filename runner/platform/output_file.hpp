#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runner/platform/io_error.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::platform {

// A file opened for writing, created or emptied when opened, unbuffered:
// each write reaches the file or returns its error. Closed by its destructor.
class OutputFile {
public:
    static Result<OutputFile, IoError> create(const std::string& path);

    OutputFile(OutputFile&&) noexcept;
    OutputFile& operator=(OutputFile&&) noexcept;
    ~OutputFile();

    IoStatus write(std::string_view bytes);

private:
    // The platform's handle of the open file; defined where the platform's file calls are.
    struct Handle;
    explicit OutputFile(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

}  // namespace runner::platform
