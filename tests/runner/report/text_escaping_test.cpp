/*
 * Checks the functions that turn arbitrary bytes into text for JSON and XML reports. Tables pair
 * an input with the exact expected text and a reason that is printed when the row fails.
 * escape_json works byte by byte and lets ill-formed UTF-8 through, while json_string adds the
 * quotes and puts in U+FFFD. On the XML side, attribute_text and to_cdata show the same
 * replacements as xml_chars, and each treats markup in its own way.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runner/report/json_text.hpp"
#include "runner/report/xml_text.hpp"

namespace runner::report {
namespace {

// A std::string can hold a NUL, but one made from a plain literal stops at the first, so rows with
// a NUL must give a length or count.
struct TextCase {
    std::string input;
    std::string expected;
    const char* why;
};

// Input is never taken as already escaped: in the last row a backslash before a quote becomes two
// backslashes, and the quote then gets its own.
TEST(EscapeJson, FollowsTheByteTable) {
    const TextCase cases[] = {
        {"plain text", "plain text", "nothing to escape"},
        {"\"", "\\\"", "double quote"},
        {"\\", "\\\\", "backslash, e.g. of a Windows path"},
        {"\b", "\\b", "backspace has a short form"},
        {"\t", "\\t", "tab"},
        {"\n", "\\n", "line feed"},
        {"\f", "\\f", "form feed"},
        {"\r", "\\r", "carriage return"},
        {std::string(1, '\0'), "\\u0000", "NUL is not a terminator here"},
        {"\x01", "\\u0001", "other controls in \\u form"},
        {"\x0b", "\\u000b", "vertical tab has no short form"},
        {"\x1b[31m", "\\u001b[31m", "colour escape"},
        {"\x1f", "\\u001f", "last control, lowercase hex"},
        {"\x7f", "\\u007f", "DEL is escaped as well"},
        {" ", " ", "first printable byte"},
        {"/", "/", "solidus stays"},
        {"<&>'", "<&>'", "markup characters stay"},
        {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC", "non-ASCII passes through"},
        {"\xFF", "\xFF", "escaping alone copies every high byte"},
        {"C:\\x\\\"y\"\n", "C:\\\\x\\\\\\\"y\\\"\\n", "mixed"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(escape_json(c.input), c.expected) << c.why;
}

TEST(EscapeJson, EveryControlByteWithoutShortFormGetsLowercaseHex) {
    const std::string short_forms = "\b\t\n\f\r";
    for (int byte = 0; byte < 0x20; ++byte) {
        char input = static_cast<char>(byte);
        // NUL is not found here, since the string's terminator is not part of the search, so byte
        // 0 is tested too. Without the five short forms, 27 bytes remain.
        if (short_forms.find(input) != std::string::npos) continue;
        char expected[8];
        std::snprintf(expected, sizeof expected, "\\u%04x", byte);
        EXPECT_EQ(escape_json(std::string(1, input)), expected) << "byte " << byte;
    }
}

// The number of replacements depends on where a sequence stops being possible. E2 82 is a valid
// start without its end and gives one; C0 can never start a character, so C0 AF gives two; A0
// cannot follow ED, so ED A0 80 gives three.
TEST(JsonString, QuotesAndReplacesIllFormedUtf8) {
    const TextCase cases[] = {
        {"", "\"\"", "empty text"},
        {"a\"b", "\"a\\\"b\"", "escaped inside the quotes"},
        {"a\xFF"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\"",
         "a stray byte becomes U+FFFD"},
        {"\xE2\x82", "\"\xEF\xBF\xBD\"", "a cut-off sequence becomes one U+FFFD"},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", "an overlong form is two ill-formed bytes"},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", "surrogates are not UTF-8"},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\"", "a four-byte character stays"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(json_string(c.input), c.expected) << c.why;
}

// Joining this as a separate string also keeps a following hex digit, such as the b in the NUL
// row, from being read as part of \xBD.
const std::string fffd = "\xEF\xBF\xBD";

// Well-formed UTF-8 can still be replaced here: U+FFFE and U+FFFF decode properly but are not XML
// characters. Of a colour escape only the ESC byte goes, so [31m stays as text.
TEST(XmlChars, ReplacesWhatXmlCannotHold) {
    const TextCase cases[] = {
        {"tab\tlf\ncr\r", "tab\tlf\ncr\r", "the three allowed controls stay"},
        {"\x1b[31mred\x1b[0m", fffd + "[31mred" + fffd + "[0m", "colour escapes"},
        {std::string("a\0b", 3), "a" + fffd + "b", "NUL"},
        {"\x01\x08\x0b\x0c\x1f", fffd + fffd + fffd + fffd + fffd, "each forbidden control on its own"},
        {"\x7f", "\x7f", "DEL is allowed in XML 1.0"},
        {"\xC2\x85", "\xC2\x85", "C1 controls are allowed in XML 1.0"},
        {"\xEF\xBF\xBE|\xEF\xBF\xBF", fffd + "|" + fffd, "the two noncharacters U+FFFE and U+FFFF"},
        {"\xEF\xBF\xBD\xEF\xBF\xBC", "\xEF\xBF\xBD\xEF\xBF\xBC", "U+FFFD and U+FFFC are allowed"},
        {"\xEF\xBF", fffd, "a cut-off U+FFFF prefix"},
        {"x\xFFy", "x" + fffd + "y", "ill-formed UTF-8"},
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "the last code point is allowed"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(xml_chars(c.input), c.expected) << c.why;
}

// An XML parser turns a raw line feed in an attribute into a space, hence the reference.
// Ampersands must not be escaped after the other characters, or the one in &lt; would be escaped
// again.
TEST(AttributeText, EscapesAndKeepsOneLine) {
    const TextCase cases[] = {
        {"golden_setup", "golden_setup", "plain names stay"},
        {"a&b", "a&amp;b", "ampersand"},
        {"a<b>c", "a&lt;b>c", "only the less-than sign needs a reference"},
        {"say \"hi\"", "say &quot;hi&quot;", "double quote closes the attribute"},
        {"it's", "it's", "single quote stays in a double-quoted attribute"},
        {"one\ntwo", "one&#xA;two", "line feed"},
        {"\n\n", "&#xA;&#xA;", "line feeds only"},
        {"&amp;", "&amp;amp;", "an entity in the text is text"},
        {"tab\tcr\r", "tab\tcr\r", "tab and carriage return are written as they are"},
        {"esc\x1b!", "esc" + fffd + "!", "forbidden control"},
        {"bad\xFE", "bad" + fffd, "ill-formed UTF-8"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(attribute_text(c.input), c.expected) << c.why;
}

// End markers in the text must be split before the other steps insert ]]> themselves. For two line
// feeds between a and b, the line feed step gives a]]>&#xA;<![CDATA[]]>&#xA;<![CDATA[b, and then
// the empty section is removed. Wrapping comes last, so an empty section that it forms at either
// end stays.
TEST(ToCdata, ConvertsInItsFourStepsThenWraps) {
    const TextCase cases[] = {
        {"", "<![CDATA[]]>", "empty output still wraps"},
        {"abc", "<![CDATA[abc]]>", "no special text"},
        {"a\nb", "<![CDATA[a]]>&#xA;<![CDATA[b]]>", "one line feed"},
        {"a\n\nb", "<![CDATA[a]]>&#xA;&#xA;<![CDATA[b]]>", "the empty section between two line feeds goes"},
        {"x\n", "<![CDATA[x]]>&#xA;<![CDATA[]]>", "the wrapping's own empty section at the end stays"},
        {"\nx", "<![CDATA[]]>&#xA;<![CDATA[x]]>", "and at the start"},
        {"\n", "<![CDATA[]]>&#xA;<![CDATA[]]>", "a lone line feed"},
        {"a]]>b", "<![CDATA[a]]]]><![CDATA[>b]]>", "the end marker is split"},
        {"]]>]]>", "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>", "twice in a row"},
        {"a<?xml b", "<![CDATA[a<]]><![CDATA[?xml b]]>", "a processing-instruction opener is split"},
        {"]]>\n", "<![CDATA[]]]]><![CDATA[>]]>&#xA;<![CDATA[]]>", "end marker before a line feed"},
        {"<?\n<?", "<![CDATA[<]]><![CDATA[?]]>&#xA;<![CDATA[<]]><![CDATA[?]]>", "opener around a line feed"},
        {"<![CDATA[\nz", "<![CDATA[&#xA;<![CDATA[z]]>",
         "step 4 also removes an empty section that text and step 3 made together"},
        {"a\r\nb", "<![CDATA[a\r]]>&#xA;<![CDATA[b]]>", "carriage return stays inside the section"},
        {"&<\"", "<![CDATA[&<\"]]>", "no entity references inside CDATA"},
        {"\x1b[1mbold", "<![CDATA[" + fffd + "[1mbold]]>", "forbidden controls even in CDATA"},
        {"\xC3(", "<![CDATA[" + fffd + "(]]>", "ill-formed UTF-8"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(to_cdata(c.input), c.expected) << c.why;
}

}  // namespace
}  // namespace runner::report
