/*
 * Checks the repair of ill-formed UTF-8 and the readable forms of bytes, numbers and quoted text.
 * The first test runs each input through both utf8_lossy and is_valid_utf8 and holds the two to
 * each other; the second compares the forms with fixed texts.
 */
#include "runner/vocabulary/utf8.hpp"

#include <gtest/gtest.h>

#include "runner/vocabulary/debug_form.hpp"

namespace runner::engine {
namespace {

TEST(Utf8Lossy, ReplacesEachMaximalIllFormedSequenceOnce) {
    // The UTF-8 bytes of U+FFFD, the replacement character.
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
        // Text is valid exactly when the repair leaves it unchanged. This holds because every
        // ill-formed input here differs from its repaired text.
        EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.why;
    }
}

TEST(DebugForm, BytesAndQuotedText) {
    EXPECT_EQ(debug_form(Bytes{}), "[]");
    EXPECT_EQ(debug_form(Bytes{120, 10}), "[120, 10]");
    EXPECT_EQ(debug_form(-3), "-3");
    EXPECT_EQ(quoted_form(std::string("a\"b\\c\t\r\n\0\x01\x7f\xC3\xA9", 13)), "\"a\\\"b\\\\c\\t\\r\\n\\0\\u{1}\\u{7f}\xC3\xA9\"");
}

}  // namespace
}  // namespace runner::engine
