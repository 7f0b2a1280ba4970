#pragma once

#include <string_view>

#include "runner/platform/io_error.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::report {

using platform::IoError;
using platform::IoStatus;

// Standard terminal colour numbers; 8 to 15 are the bright forms of 0 to 7.
namespace colour {
inline constexpr unsigned red = 1;
inline constexpr unsigned green = 2;
inline constexpr unsigned yellow = 3;
inline constexpr unsigned cyan = 6;
}  // namespace colour

// Where a reporter writes: standard output as a plain stream, or as a
// Terminal that can also switch colours. Tests substitute their own.
class ReportOutput {
public:
    virtual ~ReportOutput() = default;

    virtual IoStatus write(std::string_view bytes) = 0;
    virtual IoStatus flush() = 0;

    // True for a Terminal; reporters switch colours only on one.
    virtual bool is_terminal() const { return false; }
    // Both answer whether anything was written.
    virtual Result<bool, IoError> set_foreground(unsigned /*colour*/) { return false; }
    virtual Result<bool, IoError> reset() { return false; }
};

}  // namespace runner::report
