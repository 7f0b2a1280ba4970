#include "runner/vocabulary/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace runner {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The length of the well-formed sequence at the start of `bytes`, or 0 when it
// is ill-formed; `consumed` is then the length of its maximal valid prefix
// (at least 1), which one U+FFFD replaces.
std::size_t sequence_length(std::string_view bytes, std::size_t& consumed) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    std::uint8_t lead = byte(0);
    consumed = 1;
    if (lead < 0x80) return 1;

    std::size_t length = 0;
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) second_low = 0xA0;
        if (lead == 0xED) second_high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) second_low = 0x90;
        if (lead == 0xF4) second_high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return 0;
        std::uint8_t low = i == 1 ? second_low : 0x80;
        std::uint8_t high = i == 1 ? second_high : 0xBF;
        if (byte(i) < low || byte(i) > high) return 0;
        consumed = i + 1;
    }
    return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t consumed = 0;
        std::size_t length = sequence_length(bytes, consumed);
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        std::size_t consumed = 0;
        std::size_t length = sequence_length(bytes, consumed);
        if (length == 0) {
            text += replacement_character;
            bytes.remove_prefix(consumed);
        } else {
            text += bytes.substr(0, length);
            bytes.remove_prefix(length);
        }
    }
    return text;
}

}  // namespace runner
