#include "runner/report/xml_text.hpp"

#include <cstdint>

#include "runner/vocabulary/utf8.hpp"

namespace runner::report {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

bool is_forbidden_control(std::uint8_t byte) { return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r'; }

// U+FFFE and U+FFFF; in well-formed UTF-8 this prefix can only start a character.
bool is_forbidden_noncharacter(std::string_view text, std::size_t at) {
    return text.substr(at, 2) == "\xEF\xBF" && at + 2 < text.size() &&
           (text[at + 2] == '\xBE' || text[at + 2] == '\xBF');
}

// Every occurrence of `from`, scanning left to right without overlaps, each
// replaced once; replacements are not scanned again.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string replaced;
    replaced.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, start)) {
        replaced += text.substr(start, found - start);
        replaced += to;
        start = found + from.size();
    }
    replaced += text.substr(start);
    return replaced;
}

}  // namespace

std::string xml_chars(std::string_view bytes) {
    std::string text = utf8_lossy(bytes);
    std::string allowed;
    allowed.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_forbidden_control(static_cast<std::uint8_t>(text[i]))) {
            allowed += replacement_character;
        } else if (is_forbidden_noncharacter(text, i)) {
            allowed += replacement_character;
            i += 2;
        } else {
            allowed += text[i];
        }
    }
    return allowed;
}

std::string attribute_text(std::string_view bytes) {
    std::string text = xml_chars(bytes);
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\n': escaped += "&#xA;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string to_cdata(std::string_view bytes) {
    // The order matters: the sections opened by the first two steps must not
    // be taken apart again, and only then are the empty ones removed.
    std::string text = replace_all(xml_chars(bytes), "]]>", "]]]]><![CDATA[>");
    text = replace_all(text, "<?", "<]]><![CDATA[?");
    text = replace_all(text, "\n", "]]>&#xA;<![CDATA[");
    text = replace_all(text, "<![CDATA[]]>", "");
    return "<![CDATA[" + text + "]]>";
}

}  // namespace runner::report
