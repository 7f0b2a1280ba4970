/*
 * Checks what `parse_terminfo` reads from compiled descriptions and which damage it refuses. The
 * tests build a `CompiledEntry`, turn it into bytes with `compile`, and parse these either whole,
 * with single bytes replaced, or cut short. Reading is checked for both number widths. The
 * corruption tests work with fixed offsets into a very small entry, so a change to that entry or
 * to the compiled layout means working out the offsets again.
 */
#include "runner/terminal/terminfo_parser.hpp"

#include <gtest/gtest.h>

#include "compiled_description.hpp"

namespace runner::terminal {
namespace {

using testing::color_terminal_entry;
using testing::compile;
using testing::CompiledEntry;

// The parameter chooses the width of stored numbers: true for 32 bits, false for 16.
class BothNumberForms : public ::testing::TestWithParam<bool> {};

TEST_P(BothNumberForms, ReadsEveryKindOfCapabilityByItsStandardName) {
    CompiledEntry entry = color_terminal_entry(GetParam());
    auto parsed = parse_terminfo(compile(entry));
    ASSERT_TRUE(parsed) << parsed.error();
    const TerminfoDescription& description = parsed.value();

    EXPECT_EQ(description.names, (std::vector<std::string>{"testterm", "test terminal with colours"}));
    EXPECT_TRUE(description.has_boolean("am"));
    EXPECT_TRUE(description.has_boolean("bce"));
    EXPECT_FALSE(description.has_boolean("km"));  // stored as false
    EXPECT_FALSE(description.has_boolean("bw"));  // never stored
    EXPECT_EQ(description.number("cols"), 80);
    EXPECT_EQ(description.number("colors"), GetParam() ? 256 : 8);
    // Only the 32-bit form can hold a number above 32767.
    EXPECT_EQ(description.number("pairs"), GetParam() ? 65536 : 64);
    EXPECT_EQ(description.number("it"), std::nullopt);
    // An absent string is reported as a null pointer, so each lookup is asserted before it is
    // dereferenced.
    ASSERT_NE(description.string("sgr0"), nullptr);
    EXPECT_EQ(*description.string("sgr0"), "\x1b(B\x1b[m");
    ASSERT_NE(description.string("setaf"), nullptr);
    // Index 4 relies on setaf being the fifth string of `color_terminal_entry`; inserting a string
    // before it breaks this comparison.
    EXPECT_EQ(*description.string("setaf"), *entry.strings[4].second);
    EXPECT_EQ(description.string("cup"), nullptr);

    // The extended section: names follow the values in its string table.
    EXPECT_TRUE(description.has_boolean("AX"));
    EXPECT_TRUE(description.has_boolean("XT"));
    EXPECT_EQ(description.number("U8"), 1);
    ASSERT_NE(description.string("Ms"), nullptr);
    EXPECT_EQ(*description.string("Ms"), "\x1b]52;%p1%s;%p2%s\x07");
    ASSERT_NE(description.string("E3"), nullptr);
    EXPECT_EQ(*description.string("E3"), "\x1b[3J");
}

INSTANTIATE_TEST_SUITE_P(Terminfo, BothNumberForms, ::testing::Bool(),
                         [](const auto& parameter) { return parameter.param ? "Wide" : "Legacy"; });

TEST(TerminfoParser, LeavesOutAbsentAndCancelledCapabilities) {
    CompiledEntry entry;
    // A stored -1 marks an absent number and -2 a cancelled one. Of these three only colors may
    // remain, and checking the size of the map shows that the others were not kept under their
    // names with negative values.
    entry.numbers = {{"cols", -1}, {"lines", -2}, {"colors", 8}};
    entry.strings = {{"bold", std::nullopt}, {"sgr0", "\x1b[m"}};
    auto parsed = parse_terminfo(compile(entry));
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed.value().numbers.size(), 1u);
    EXPECT_EQ(parsed.value().number("colors"), 8);
    EXPECT_EQ(parsed.value().strings.size(), 1u);
    EXPECT_EQ(parsed.value().string("bold"), nullptr);
}

TEST(TerminfoParser, StandardCapabilityWinsOverAnExtendedOneOfTheSameName) {
    CompiledEntry entry;
    entry.strings = {{"sgr0", "standard"}};
    entry.extended_strings = {{"sgr0", "extended"}};
    auto parsed = parse_terminfo(compile(entry));
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(*parsed.value().string("sgr0"), "standard");
}

// The byte offsets below are those of compile(base): a 12-byte header, then
// the names "x" and their NUL.
CompiledEntry small_entry() {
    CompiledEntry entry;
    entry.names = "x";
    // Numbers are stored by position in the standard order, so this one value brings 13 absent
    // slots before it. The 14 slots of two bytes take up offsets 14 to 41.
    entry.numbers = {{"colors", 8}};
    entry.strings = {{"bel", "\x07"}};
    return entry;
}

// Changes a copy, so one good file can serve many cases. `at` throws for an index outside the
// string, which makes a wrong offset fail the test instead of writing elsewhere.
std::string with_byte(std::string bytes, std::size_t index, char value) {
    bytes.at(index) = value;
    return bytes;
}

TEST(TerminfoParser, RefusesInconsistentFiles) {
    const std::string good = compile(small_entry());
    ASSERT_TRUE(parse_terminfo(good));
    // Layout of `good`: header at 0, names "x\0" at 12, fourteen numbers
    // (colors is the 14th) at 14, two string offsets (cbt absent, then bel)
    // at 42, and the table "\x07\0" at 46.
    const std::size_t bel_offset = 44;
    const std::size_t table = 46;
    // Guards the offsets above: if the layout changed, the cases could damage other fields than
    // the ones they name and still be refused. The table holds two bytes, hence 46 + 2 = 48.
    ASSERT_EQ(good.size(), table + 2);
    struct Case {
        const char* why;
        std::string bytes;
    };
    // Fields are stored low byte first, so a high bit set in the odd byte 3 or 9 makes the names
    // size or string count negative. Setting byte 2 to 0x7f claims 127 bytes of names in a 48-byte
    // file. The last case gives its length explicitly because the literal contains NUL bytes.
    const Case cases[] = {
        {"empty file", ""},
        {"one byte", "\x1a"},
        {"unknown magic number", with_byte(good, 1, '\x03')},
        {"text file", "# Not a terminal description\n"},
        {"header cut short", good.substr(0, 11)},
        {"negative names size", with_byte(good, 3, '\x80')},
        {"negative string count", with_byte(good, 9, '\xff')},
        {"names without NUL", with_byte(good, 13, 'y')},
        {"names size beyond the file", with_byte(good, 2, '\x7f')},
        {"string offset beyond the table", with_byte(good, bel_offset, '\x05')},
        {"string without NUL in its table", with_byte(good, table + 1, 'z')},
        {"table cut short", good.substr(0, good.size() - 1)},
        {"extended header cut short", good + std::string("\x01\x00\x00", 3)},
    };
    for (const Case& c : cases) {
        auto parsed = parse_terminfo(c.bytes);
        EXPECT_FALSE(parsed) << c.why;
        // The expectation above does not end the loop, so the error is read only when there is
        // one.
        if (!parsed) {
            EXPECT_FALSE(parsed.error().empty()) << c.why;
        }
    }
}

TEST(TerminfoParser, RefusesCorruptExtendedSections) {
    CompiledEntry entry = small_entry();
    entry.extended_strings = {{"E3", "\x1b[3J"}};
    const std::string good = compile(entry);
    ASSERT_TRUE(parse_terminfo(good));
    const std::size_t extended = testing::standard_part_size(entry);  // even: the standard part ends aligned
    // Extended layout: header (5 shorts), value offset, name offset, table "\x1b[3J\0E3\0".
    const std::size_t value_offset = extended + 10;
    const std::size_t name_offset = extended + 12;
    const std::size_t table_size = extended + 8;
    struct Case {
        const char* why;
        std::string bytes;
    };
    // The table holds 8 bytes, 5 for the value and 3 for the name, so an offset of 0x40 or a size
    // of 0x30 reaches past it. The last case replaces the final NUL and keeps the length, so only
    // the missing terminator is wrong.
    const Case cases[] = {
        {"value offset beyond its table", with_byte(good, value_offset, '\x40')},
        {"name offset beyond the names", with_byte(good, name_offset, '\x09')},
        {"name offset negative", with_byte(with_byte(good, name_offset, '\xff'), name_offset + 1, '\xff')},
        {"negative table size", with_byte(good, table_size + 1, '\x80')},
        {"table size beyond the file", with_byte(good, table_size, '\x30')},
        {"name without its NUL", good.substr(0, good.size() - 1) + "Z"},
    };
    for (const Case& c : cases) EXPECT_FALSE(parse_terminfo(c.bytes)) << c.why;
}

// The extended section starts at an even offset. After a standard part of odd length one filler
// byte precedes it, so a file cut right behind that byte is complete too: with a standard part of
// 101 bytes, lengths 101 and 102 both parse.
TEST(TerminfoParser, EveryTruncationFailsExceptAtTheEndOfTheStandardPart) {
    for (bool wide : {false, true}) {
        CompiledEntry entry = color_terminal_entry(wide);
        const std::string bytes = compile(entry);
        const std::size_t standard_end = testing::standard_part_size(entry);
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            // Without its extended section a file is still a complete description.
            bool complete = length == standard_end || (standard_end % 2 != 0 && length == standard_end + 1);
            // Comparing with `complete` catches both a truncated file that is accepted and a
            // complete one that is refused.
            EXPECT_EQ(parse_terminfo(std::string_view(bytes).substr(0, length)).has_value(), complete)
                << "wide " << wide << ", length " << length << " of " << bytes.size();
        }
    }
}

}  // namespace
}  // namespace runner::terminal
