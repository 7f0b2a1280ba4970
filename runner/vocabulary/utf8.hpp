#pragma once

#include <string>
#include <string_view>

namespace runner {

// Whether `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// `bytes` decoded as UTF-8 with each maximal ill-formed subsequence replaced
// by one U+FFFD; well-formed text comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace runner
