/*
 * Decodes, checks, repairs and encodes UTF-8. decode_utf8 holds the rules for well-formed input;
 * is_valid_utf8 and utf8_lossy call it repeatedly and drop the length it reports, which is at
 * least 1, so their loops end. append_utf8 goes the other way, from code point to bytes.
 */
#include "runner/vocabulary/utf8.hpp"

#include <cstdint>

namespace runner {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";
constexpr char32_t replacement_code_point = 0xFFFD;

}  // namespace

// Reads the first byte unconditionally, so callers check for empty input beforehand.
Utf8Character decode_utf8(std::string_view bytes) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return {lead, 1, true};

    std::size_t length = 0;
    char32_t code_point = 0;
    // The second byte's range is narrower after some leads, which is what
    // keeps out overlong forms, surrogates and code points above U+10FFFF.
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
    // Leads 0xC0 and 0xC1 could only begin overlong forms, and 0x80 to 0xBF are continuation
    // bytes; they fall to the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0Fu;
        if (lead == 0xE0) second_low = 0xA0;
        if (lead == 0xED) second_high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07u;
        if (lead == 0xF0) second_low = 0x90;
        if (lead == 0xF4) second_high = 0x8F;
    } else {
        return {replacement_code_point, 1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t low = i == 1 ? second_low : 0x80;
        const std::uint8_t high = i == 1 ? second_high : 0xBF;
        // The i bytes accepted so far form the prefix to replace. E2 82 41 reports length 2, so
        // the 41 is decoded next as "A".
        if (i >= bytes.size() || byte(i) < low || byte(i) > high) return {replacement_code_point, i, false};
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code_point = (code_point << 6) | (byte(i) & 0x3Fu);
    }
    return {code_point, length, true};
}

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const Utf8Character character = decode_utf8(bytes);
        if (!character.well_formed) return false;
        bytes.remove_prefix(character.length);
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string text;
    // Only a first estimate, since one bad byte becomes three.
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const Utf8Character character = decode_utf8(bytes);
        if (character.well_formed)
            text += bytes.substr(0, character.length);
        else
            text += replacement_character;
        bytes.remove_prefix(character.length);
    }
    return text;
}

void append_utf8(std::string& text, char32_t code_point) {
    auto put = [&text](unsigned value) { text.push_back(static_cast<char>(value)); };
    if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) code_point = replacement_code_point;
    if (code_point < 0x80) {
        put(code_point);
    } else if (code_point < 0x800) {
        // U+00E9 becomes C3 A9.
        put(0xC0u | (code_point >> 6));
        put(0x80u | (code_point & 0x3Fu));
    } else if (code_point < 0x10000) {
        put(0xE0u | (code_point >> 12));
        put(0x80u | ((code_point >> 6) & 0x3Fu));
        put(0x80u | (code_point & 0x3Fu));
    } else {
        put(0xF0u | (code_point >> 18));
        put(0x80u | ((code_point >> 12) & 0x3Fu));
        put(0x80u | ((code_point >> 6) & 0x3Fu));
        put(0x80u | (code_point & 0x3Fu));
    }
}

}  // namespace runner
