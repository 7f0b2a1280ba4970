/*
 * Checks decoding, encoding and repair of UTF-8, and the printable forms built for bytes and text.
 * Several checks tie functions to each other: a text is valid exactly when lossy repair leaves it
 * unchanged, and an encoded code point must decode to itself. The repair may map different broken
 * inputs to the same text, whereas the one-line form must keep different texts apart.
 */
#include "runner/vocabulary/utf8.hpp"

#include <gtest/gtest.h>

#include "runner/vocabulary/bytes.hpp"
#include "runner/vocabulary/debug_form.hpp"

namespace runner {
namespace {

// A replacement covers the longest prefix that could still have begun a valid character. E2 82 is
// such a prefix, so it gives one replacement. After ED the byte A0 is not allowed, so ED stands
// alone, and A0 and 80 follow as stray continuation bytes: three replacements.
TEST(Utf8Lossy, ReplacesEachMaximalIllFormedSequenceOnce) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* why;
        std::string input;
        std::string expected;
    } cases[] = {
        {"well-formed text is unchanged", "h\xC3\xA9llo \xF0\x9F\x98\x80", "h\xC3\xA9llo \xF0\x9F\x98\x80"},
        {"a lone continuation byte", "a\x80z", "a" + fffd + "z"},
        {"a truncated three-byte sequence is one replacement", "a\xE2\x82z", "a" + fffd + "z"},
        {"a truncated sequence at the end", "a\xF0\x9F\x98", "a" + fffd},
        {"overlong encodings are two replacements", "\xC0\xAF", fffd + fffd},
        {"surrogates are refused byte by byte", "\xED\xA0\x80", fffd + fffd + fffd},
        {"bytes above F4", "\xF5", fffd},
        {"NUL passes through", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_lossy(c.input), c.expected) << c.why;
        // Repair alters a text only where it is ill-formed, so comparing input with expected
        // result tells whether the row is valid, without a separate flag.
        EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.why;
    }
}

// The trailing z in some rows shows that the length covers just the first character. For
// ill-formed input the code point is U+FFFD and the length is the number of bytes to step over, at
// least 1 in these rows, so a caller that advances by it makes progress: E2 82 z gives 2, leaving
// z to be decoded next.
TEST(DecodeUtf8, CodePointAndLengthOfTheFirstCharacter) {
    const struct {
        const char* why;
        std::string input;
        char32_t code_point;
        std::size_t length;
        bool well_formed;
    } cases[] = {
        {"ASCII", "az", U'a', 1, true},
        {"NUL is a character", std::string("\0z", 2), U'\0', 1, true},
        {"two bytes", "\xC3\xA9z", U'\u00E9', 2, true},
        {"three bytes", "\xE2\x82\xAC", U'\u20AC', 3, true},
        {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
        {"the highest code point", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
        {"a lone continuation byte", "\x80", 0xFFFD, 1, false},
        {"an overlong lead", "\xC0\xAF", 0xFFFD, 1, false},
        {"an overlong three-byte form stops at its second byte", "\xE0\x80\x80", 0xFFFD, 1, false},
        {"a surrogate", "\xED\xA0\x80", 0xFFFD, 1, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1, false},
        {"a truncated sequence takes its valid prefix", "\xE2\x82z", 0xFFFD, 2, false},
        {"a sequence cut by the end of the text", "\xF0\x9F\x98", 0xFFFD, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Utf8Character character = decode_utf8(c.input);
        EXPECT_EQ(character.code_point, c.code_point);
        EXPECT_EQ(character.length, c.length);
        EXPECT_EQ(character.well_formed, c.well_formed);
    }
}

// The rows sit on both sides of the points where the encoded length grows from one byte to two,
// and on the highest code point with the first value above it.
TEST(AppendUtf8, EncodesEveryLengthAndReplacesWhatUtf8CannotHold) {
    const struct {
        const char* why;
        char32_t code_point;
        std::string expected;
    } cases[] = {
        {"ASCII", U'a', "a"},
        {"NUL", U'\0', std::string(1, '\0')},
        {"the last one-byte code point", 0x7F, "\x7F"},
        {"the first two-byte code point", 0x80, "\xC2\x80"},
        {"the last two-byte code point", 0x7FF, "\xDF\xBF"},
        {"three bytes", U'\u20AC', "\xE2\x82\xAC"},
        {"four bytes", U'\U0001F600', "\xF0\x9F\x98\x80"},
        {"the highest code point", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {"a surrogate", 0xD800, "\xEF\xBF\xBD"},
        {"above U+10FFFF", 0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        // Starting from a non-empty text shows that the function appends and keeps what was there.
        std::string text = "<";
        append_utf8(text, c.code_point);
        EXPECT_EQ(text, "<" + c.expected) << c.why;
        // Rows that encode to the replacement character are left out, as they decode to U+FFFD and
        // not to the value that went in.
        if (c.expected != "\xEF\xBF\xBD") {
            EXPECT_EQ(decode_utf8(c.expected).code_point, c.code_point) << c.why;
        }
    }
}

TEST(DebugForm, BytesAndQuotedText) {
    EXPECT_EQ(debug_form(Bytes{}), "[]");
    EXPECT_EQ(debug_form(Bytes{120, 10}), "[120, 10]");
    EXPECT_EQ(debug_form(-3), "-3");
    // The length of 13 is given because the text contains a NUL, at which a plain literal would
    // end. Control characters without a short escape appear as a hexadecimal code point, while the
    // well-formed C3 A9 stays as it is.
    EXPECT_EQ(quoted_form(std::string("a\"b\\c\t\r\n\0\x01\x7f\xC3\xA9", 13)),
              "\"a\\\"b\\\\c\\t\\r\\n\\0\\u{1}\\u{7f}\xC3\xA9\"");
}

TEST(OneLineForm, EscapesWhatWouldBreakALineAndKeepsTextsApart) {
    const struct {
        const char* why;
        std::string input;
        std::string expected;
    } cases[] = {
        {"printable text is unchanged", "sort -n 'a b' h\xC3\xA9", "sort -n 'a b' h\xC3\xA9"},
        {"the empty text", "", ""},
        {"a line feed, a carriage return and a tab", "a\nb\rc\td", "a\\nb\\rc\\td"},
        {"an escape code", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"NUL, other controls and DEL", std::string("\0\x01\x7f", 3), "\\x00\\x01\\x7f"},
        {"a backslash is doubled, so that no escape can be forged", "a\\x1b", "a\\\\x1b"},
        {"each byte that is not UTF-8", "a\xFF\xFEz", "a\\xff\\xfez"},
        {"a truncated sequence, byte by byte", "a\xE2\x82", "a\\xe2\\x82"},
        {"a C1 control and an invisible separator", "\xC2\x85\xE2\x80\xA8", "\\u{85}\\u{2028}"},
    };
    for (const auto& c : cases) EXPECT_EQ(one_line_form(c.input), c.expected) << c.why;
}

TEST(OneLineForm, TextsThatDifferOnlyInInvalidBytesStayApart) {
    // The first three would become the same text under lossy repair. The last two spell out an
    // escape in plain characters: "a\xff" written as text must come out with its backslash
    // doubled, or it would equal the form of the byte FF.
    const std::string texts[] = {"a\xFF", "a\xFE", "a\xEF\xBF\xBD", "a\\xff", "a\\\\xff"};
    for (const std::string& first : texts)
        for (const std::string& second : texts)
            if (first != second) {
                EXPECT_NE(one_line_form(first), one_line_form(second)) << first << " " << second;
            }
}

}  // namespace
}  // namespace runner
