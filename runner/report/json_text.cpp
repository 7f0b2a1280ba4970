/*
 * Produces JSON string text in two steps, repairing the UTF-8 first and then escaping byte by
 * byte, which leaves multi-byte characters intact.
 */
#include "runner/report/json_text.hpp"

#include <cstdint>

#include "runner/vocabulary/utf8.hpp"

namespace runner::report {

std::string escape_json(std::string_view bytes) {
    static constexpr char hex_digits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(bytes.size());
    for (char c : bytes) {
        // char may be signed, and a byte such as 0xC3 would then be negative and pass the test for
        // values below 0x20.
        auto byte = static_cast<std::uint8_t>(c);
        switch (byte) {
            case 0x22: escaped += "\\\""; break;
            case 0x5C: escaped += "\\\\"; break;
            case 0x08: escaped += "\\b"; break;
            case 0x09: escaped += "\\t"; break;
            case 0x0A: escaped += "\\n"; break;
            case 0x0C: escaped += "\\f"; break;
            case 0x0D: escaped += "\\r"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    escaped += "\\u00";
                    escaped += hex_digits[byte >> 4];
                    escaped += hex_digits[byte & 0x0F];
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

std::string json_string(std::string_view text) { return "\"" + escape_json(utf8_lossy(text)) + "\""; }

}  // namespace runner::report
