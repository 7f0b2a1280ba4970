#include "runner/vocabulary/debug_form.hpp"

#include <cstdio>

#include "runner/vocabulary/utf8.hpp"

namespace runner {
namespace {

// Decodes the code point at the start of well-formed UTF-8 `text`.
char32_t decode_one(std::string_view text, std::size_t& length) {
    auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    char32_t lead = byte(0);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    if (lead < 0xE0) {
        length = 2;
        return ((lead & 0x1F) << 6) | (byte(1) & 0x3F);
    }
    if (lead < 0xF0) {
        length = 3;
        return ((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    }
    length = 4;
    return ((lead & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
}

// Characters written as \u{...}: the C0 and C1 controls, DEL, and the
// invisible format and separator characters.
bool is_printable(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
    if (c == 0xAD || c == 0x2028 || c == 0x2029 || c == 0xFEFF) return false;
    if (c >= 0x200B && c <= 0x200F) return false;
    if (c >= 0x202A && c <= 0x202E) return false;
    if (c >= 0x2060 && c <= 0x2064) return false;
    return true;
}

}  // namespace

std::string debug_form(const Bytes& bytes) {
    std::string text = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) text += ", ";
        text += std::to_string(bytes[i]);
    }
    text += "]";
    return text;
}

std::string quoted_form(std::string_view raw) {
    std::string text = utf8_lossy(raw);
    std::string quoted = "\"";
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t length = 1;
        char32_t c = decode_one(rest, length);
        switch (c) {
            case U'"': quoted += "\\\""; break;
            case U'\\': quoted += "\\\\"; break;
            case U'\t': quoted += "\\t"; break;
            case U'\r': quoted += "\\r"; break;
            case U'\n': quoted += "\\n"; break;
            case U'\0': quoted += "\\0"; break;
            default:
                if (is_printable(c)) {
                    quoted += rest.substr(0, length);
                } else {
                    char hex[16];
                    std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c));
                    quoted += hex;
                }
        }
        rest.remove_prefix(length);
    }
    quoted += "\"";
    return quoted;
}

}  // namespace runner
