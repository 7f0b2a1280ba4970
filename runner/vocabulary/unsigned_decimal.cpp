#include "runner/vocabulary/unsigned_decimal.hpp"

#include <limits>

namespace runner {

Result<std::uint64_t, std::string_view> parse_unsigned_decimal(std::string_view text) {
    if (text.empty()) return Err{empty_number_reason};
    std::string_view digits = text;
    if (digits.front() == '+') digits.remove_prefix(1);
    // A lone "+" has no digits at all, which is an invalid digit rather than
    // an empty string.
    if (digits.empty()) return Err{invalid_digit_reason};
    for (char c : digits)
        if (c < '0' || c > '9') return Err{invalid_digit_reason};

    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (char c : digits) {
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (max - digit) / 10) return Err{number_too_large_reason};
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace runner
