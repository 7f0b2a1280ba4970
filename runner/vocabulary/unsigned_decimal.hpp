#pragma once

#include <cstdint>
#include <string_view>

#include "runner/vocabulary/result.hpp"

namespace runner {

// Why a text is not a number; the words are shown to the user.
inline constexpr std::string_view empty_number_reason = "cannot parse integer from empty string";
inline constexpr std::string_view number_too_large_reason = "number too large to fit in target type";
inline constexpr std::string_view invalid_digit_reason = "invalid digit found in string";

// An unsigned 64-bit decimal number: an optional single leading '+', then one
// or more ASCII digits. Anything else (spaces, a '-' sign) is refused with one
// of the three reasons above.
Result<std::uint64_t, std::string_view> parse_unsigned_decimal(std::string_view text);

}  // namespace runner
