#pragma once

// UTF-8 byte texts: decoding a character, checking a whole text, replacing
// what is ill-formed, encoding a code point.

#include <cstddef>
#include <string>
#include <string_view>

namespace runner {

// One character read from the front of a byte text.
struct Utf8Character {
    // The character's code point; U+FFFD for an ill-formed sequence.
    char32_t code_point = 0;
    // The bytes it takes: the whole sequence when well-formed, else the
    // sequence's maximal valid prefix (at least 1), which one U+FFFD replaces.
    std::size_t length = 0;
    bool well_formed = false;
};

// The character at the start of non-empty `bytes`, decoded as UTF-8: no
// overlong forms, no surrogates, nothing above U+10FFFF.
Utf8Character decode_utf8(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// `bytes` decoded as UTF-8 with each maximal ill-formed subsequence replaced
// by one U+FFFD; well-formed text comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

// Appends `code_point` encoded as UTF-8; a surrogate or a value above
// U+10FFFF, which no UTF-8 text can hold, becomes U+FFFD.
void append_utf8(std::string& text, char32_t code_point);

}  // namespace runner
