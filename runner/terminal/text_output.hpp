#pragma once

#include <string_view>

#include "runner/platform/io_error.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::terminal {

using platform::IoError;
using platform::IoStatus;

// Where text goes: a plain stream, or a terminal that can also switch
// colours. Tests substitute their own.
class TextOutput {
public:
    virtual ~TextOutput() = default;

    virtual IoStatus write(std::string_view bytes) = 0;
    virtual IoStatus flush() = 0;

    // True for a terminal; colours are switched only on one.
    virtual bool is_terminal() const { return false; }
    // Both answer whether anything was written.
    virtual Result<bool, IoError> set_foreground(unsigned /*color*/) { return false; }
    virtual Result<bool, IoError> reset() { return false; }
};

}  // namespace runner::terminal
