#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "runner/vocabulary/unsigned_decimal.hpp"

namespace runner {
namespace {

struct NumberCase {
    std::string_view text;
    std::optional<std::uint64_t> value;  // absent when refused
    std::string_view reason;             // why it is refused
};

constexpr NumberCase number_cases[] = {
    {"0", 0, ""},
    {"007", 7, ""},  // leading zeros are digits like any other
    {"+4", 4, ""},   // one leading plus is allowed
    {"+0", 0, ""},
    {"18446744073709551615", UINT64_MAX, ""},    // the largest value
    {"0018446744073709551615", UINT64_MAX, ""},  // zeros do not count towards the size
    {"", std::nullopt, empty_number_reason},
    {"18446744073709551616", std::nullopt, number_too_large_reason},  // one past the largest
    {"99999999999999999999", std::nullopt, number_too_large_reason},
    {"+", std::nullopt, invalid_digit_reason},  // a sign without digits is not empty
    {"-", std::nullopt, invalid_digit_reason},
    {"-1", std::nullopt, invalid_digit_reason},  // no sign for an unsigned number
    {"-0", std::nullopt, invalid_digit_reason},
    {"++4", std::nullopt, invalid_digit_reason},
    {" 4", std::nullopt, invalid_digit_reason},
    {"4 ", std::nullopt, invalid_digit_reason},
    {"4x", std::nullopt, invalid_digit_reason},
    {"0x10", std::nullopt, invalid_digit_reason},
    {"\xd9\xa3", std::nullopt, invalid_digit_reason},               // a non-ASCII digit
    {"99999999999999999999x", std::nullopt, invalid_digit_reason},  // not all digits, whatever the size
};

TEST(NumberSyntax, AcceptsOnlyAnOptionalPlusAndDecimalDigits) {
    for (const NumberCase& c : number_cases) {
        SCOPED_TRACE(std::string("text: \"") + std::string(c.text) + "\"");
        auto parsed = parse_unsigned_decimal(c.text);
        if (c.value) {
            ASSERT_TRUE(parsed.has_value());
            EXPECT_EQ(parsed.value(), *c.value);
        } else {
            ASSERT_FALSE(parsed.has_value());
            EXPECT_EQ(parsed.error(), c.reason);
        }
    }
}

}  // namespace
}  // namespace runner
