#pragma once

// runner::Bytes, the raw bytes of a tool's output or a file, and their debug form.

#include <cstdint>
#include <string>
#include <vector>

#include "runner/vocabulary/debug_form.hpp"

namespace runner {

// Raw bytes, as a child process writes them or a file holds them.
using Bytes = std::vector<std::uint8_t>;

// Bytes in decimal, as "[104, 105]"; "[]" when empty.
std::string debug_form(const Bytes& bytes);

}  // namespace runner
