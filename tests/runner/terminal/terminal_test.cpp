/*
 * Checks how a terminal built from a terminfo description turns colour and reset requests into
 * bytes, and how the environment decides which description is used, if any. The first tests give a
 * small made-up description, or mintty's built-in one, to a TerminfoTerminal whose inner output
 * collects into a local string, so escape sequences are compared byte for byte. The fixture tests
 * write description files into a temporary tree and look them up through an environment, first for
 * the description alone and then for the output opened with it. The last test depends on what the
 * machine has installed and skips itself when xterm-256color is not found.
 */
#include "runner/terminal/terminal.hpp"

#include <gtest/gtest.h>

#include "compiled_description.hpp"
#include "runner/terminal/terminal_open.hpp"

namespace runner::terminal {
namespace {

using testing::StringOutput;
using testing::TemporaryDirectory;

// With nullopt the colors number is left out altogether, which is a different case from a small
// count.
TerminfoDescription description_with(std::map<std::string, std::string, std::less<>> strings,
                                     std::optional<std::int32_t> colors) {
    TerminfoDescription description;
    description.names = {"fake"};
    description.strings = std::move(strings);
    if (colors) description.numbers["colors"] = *colors;
    return description;
}

// The number lands right behind the 3, so 2 gives "\x1b[32m". This form suits colours 0 to 7 only:
// 10 would give "\x1b[310m".
const std::string ansi_setaf = "\x1b[3%p1%dm";
// Three ranges: below 8 it prints 3 and the colour, below 16 it prints 9 and the colour less 8,
// and from 16 on the indexed form. So 9 becomes "\x1b[91m" and 200 becomes "\x1b[38;5;200m".
const std::string indexed_setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";

struct ForegroundCase {
    const char* why;
    std::string setaf;
    // When false, setab is left out, and the terminal must then refuse colours even though it has
    // setaf and a count.
    bool has_setab;
    std::optional<std::int32_t> colors;
    unsigned color;
    std::string expected;  // empty: nothing written, and the answer is false
};

// A bright colour (8 to 15) that the count does not cover loses its 8 before it is checked again:
// 9 with 8 or 4 colours becomes 1. Colour 16 is not bright, so with 8 colours it is refused, and
// so is 3 with 2 colours.
TEST(TerminfoTerminal, SetForegroundFollowsTheColorCount) {
    const ForegroundCase cases[] = {
        {"plain colour", ansi_setaf, true, 8, 2, "\x1b[32m"},
        {"bright colour on 8 colours becomes normal", ansi_setaf, true, 8, 9, "\x1b[31m"},
        {"bright colour kept on 16 colours", indexed_setaf, true, 16, 9, "\x1b[91m"},
        {"bright colour kept on 256 colours", indexed_setaf, true, 256, 11, "\x1b[93m"},
        {"indexed colour", indexed_setaf, true, 256, 200, "\x1b[38;5;200m"},
        {"colour past the count", ansi_setaf, true, 8, 16, ""},
        {"no colour count", ansi_setaf, true, std::nullopt, 1, ""},
        {"setaf without setab has no colours", ansi_setaf, false, 8, 1, ""},
        {"bright colour on a terminal with 4 colours", ansi_setaf, true, 4, 9, "\x1b[31m"},
        {"colour 3 on a terminal with 2 colours", ansi_setaf, true, 2, 3, ""},
    };
    for (const ForegroundCase& c : cases) {
        std::map<std::string, std::string, std::less<>> strings{{"setaf", c.setaf}, {"sgr0", "\x1b[m"}};
        if (c.has_setab) strings["setab"] = "\x1b[4%p1%dm";
        std::string written;
        TerminfoTerminal terminal(std::make_unique<StringOutput>(&written), description_with(strings, c.colors));
        auto result = terminal.set_foreground(c.color);
        // A refused colour is not an error: the result succeeds and holds false. That is why
        // success and value are checked separately.
        ASSERT_TRUE(result) << c.why;
        EXPECT_EQ(result.value(), !c.expected.empty()) << c.why;
        EXPECT_EQ(written, c.expected) << c.why;
    }
}

TEST(TerminfoTerminal, ResetUsesSgr0ThenSgrThenOp) {
    struct Case {
        const char* why;
        std::map<std::string, std::string, std::less<>> strings;
        std::string expected;
    };
    // The short strings "S", "O" and the other candidates act as markers: if the order of choice
    // changed, the wrong one would show in the output. In the sgr row parameters 1 and 6 count as
    // 0, so both conditionals add nothing and only "\x1b[0m" is left.
    const Case cases[] = {
        {"sgr0 first", {{"sgr0", "\x1b(B\x1b[m"}, {"sgr", "S"}, {"op", "\x1b[39;49m"}}, "\x1b(B\x1b[m"},
        {"sgr with every attribute off", {{"sgr", "\x1b[0%?%p1%t;7%;%?%p6%t;1%;m"}, {"op", "O"}}, "\x1b[0m"},
        {"op last", {{"op", "\x1b[39;49m"}}, "\x1b[39;49m"},
        {"padding is not written", {{"sgr0", "\x1b[m\x0f$<2>"}}, "\x1b[m\x0f"},
        {"none of them", {{"setaf", ansi_setaf}, {"setab", ansi_setaf}}, ""},
        // Without setab there are no colours, but the reset still happens.
        {"setaf without setab", {{"setaf", ansi_setaf}, {"sgr0", "\x1b[m"}}, "\x1b[m"},
    };
    for (const Case& c : cases) {
        std::string written;
        TerminfoTerminal terminal(std::make_unique<StringOutput>(&written), description_with(c.strings, 8));
        auto result = terminal.reset();
        ASSERT_TRUE(result) << c.why;
        EXPECT_EQ(result.value(), !c.expected.empty()) << c.why;
        EXPECT_EQ(written, c.expected) << c.why;
    }
}

// Both strings parse up to the faulty step: %s finds the number that %p1 pushed, and sgr0 divides
// 1 by 0. The setaf string starts with plain text, so the empty output shows that expansion must
// finish before the first byte is written.
TEST(TerminfoTerminal, ExpansionErrorsAreInvalidDataAndWriteNothing) {
    std::string written;
    // setab needs no sensible value here, but it must exist, because setaf alone does not count as
    // having colours.
    TerminfoTerminal terminal(std::make_unique<StringOutput>(&written),
                              description_with({{"setaf", "\x1b[%p1%s"}, {"setab", "x"}, {"sgr0", "%{1}%{0}%/"}}, 8));
    auto foreground = terminal.set_foreground(1);
    ASSERT_FALSE(foreground);
    EXPECT_EQ(foreground.error().kind, platform::IoErrorKind::InvalidData);
    EXPECT_EQ(foreground.error().message, "%s needs a text on the stack, but found a number");
    auto reset = terminal.reset();
    ASSERT_FALSE(reset);
    EXPECT_EQ(reset.error().kind, platform::IoErrorKind::InvalidData);
    EXPECT_EQ(reset.error().message, "division by zero");
    EXPECT_EQ(written, "");
}

// The inner output fails every write, and its own error kind must reach the caller instead of
// turning into InvalidData or a plain false.
TEST(TerminfoTerminal, WriteErrorsOfTheInnerOutputPassThrough) {
    std::string written;
    TerminfoTerminal terminal(std::make_unique<StringOutput>(&written, true), mintty_description());
    auto foreground = terminal.set_foreground(1);
    ASSERT_FALSE(foreground);
    EXPECT_EQ(foreground.error().kind, platform::IoErrorKind::BrokenPipe);
    EXPECT_FALSE(terminal.write("text"));
}

TEST(TerminfoTerminal, PlainWritesPassUnchangedBetweenColorChanges) {
    std::string written;
    TerminfoTerminal terminal(std::make_unique<StringOutput>(&written), mintty_description());
    EXPECT_TRUE(terminal.is_terminal());
    EXPECT_EQ(terminal.color_count(), 8u);
    ASSERT_TRUE(terminal.write("test a ... "));
    // mintty's description has 8 colours, so bright colour 10 is written as 10 - 8 = 2, which
    // gives "\x1b[32m".
    ASSERT_TRUE(terminal.set_foreground(10));
    ASSERT_TRUE(terminal.write("ok"));
    ASSERT_TRUE(terminal.reset());
    ASSERT_TRUE(terminal.flush());
    EXPECT_EQ(written, "test a ... \x1b[32mok\x1b[0m");
}

// Sets up two search directories: "broken" is corrupt in the first and usable in the second, while
// "good" exists only in the second. Each file lies in a subdirectory named after the first letter
// of the terminal name.
class TerminalDescription : public ::testing::Test {
protected:
    void SetUp() override {
        good_ = testing::compile(testing::color_terminal_entry(true));
        // The space after \x01 ends the hex escape; a "c" directly behind it would be read as one
        // more hex digit.
        root_.write_file("first/b/broken", "\x1a\x01 corrupt");
        root_.write_file("second/b/broken", good_);
        root_.write_file("second/g/good", good_);
    }

    // The order in terminfo_dirs matters: "first" comes before "second", so a search for "broken"
    // meets the corrupt file before the usable one.
    TerminalEnvironment environment(std::optional<std::string> term, std::optional<std::string> msyscon = {}) const {
        return TerminalEnvironment{
            .term = std::move(term),
            .terminfo = {},
            .terminfo_dirs = (root_.path() / "first").string() + ":" + (root_.path() / "second").string(),
            .msyscon = std::move(msyscon),
            .home = {},
        };
    }

    TemporaryDirectory root_;
    std::string good_;
};

TEST_F(TerminalDescription, ComesFromTheFirstFileFoundElseTheBuiltInForMintty) {
    auto found = terminal_description(environment("good"));
    ASSERT_TRUE(found);
    // The name comes from inside the compiled file, not from the file name "good".
    EXPECT_EQ(found->names.front(), "testterm");

    // The first file found decides, even when a later directory has a usable one.
    EXPECT_FALSE(terminal_description(environment("broken")));
    EXPECT_FALSE(terminal_description(environment("unknown")));
    EXPECT_FALSE(terminal_description(environment(std::nullopt)));
    // The value "mintty" is not enough; the cases below get the built-in description with
    // "mintty.exe".
    EXPECT_FALSE(terminal_description(environment("unknown", "mintty")));

    // A file that cannot be used and a file that does not exist both lead to the built-in
    // description.
    for (const char* term : {"broken", "unknown"}) {
        auto builtin = terminal_description(environment(term, "mintty.exe"));
        ASSERT_TRUE(builtin);
        EXPECT_EQ(builtin->strings, mintty_description().strings);
    }
    // A terminal that has its own file keeps it under mintty too.
    EXPECT_EQ(terminal_description(environment("good", "mintty.exe"))->names.front(), "testterm");
}

// Without TERM there is no terminal to describe, under mintty too; output
// then falls back to the console, or stays plain.
TEST_F(TerminalDescription, WithoutTermThereIsNoDescriptionEvenUnderMintty) {
    EXPECT_FALSE(terminal_description(environment(std::nullopt, "mintty.exe")));
    std::string written;
    auto plain = std::make_unique<StringOutput>(&written);
    // Taken before the move, so that the comparison below can prove the very same object came
    // back, not a wrapper around it.
    TextOutput* plain_address = plain.get();
    auto output = open_terminal_output(std::move(plain), environment(std::nullopt, "mintty.exe"));
    EXPECT_EQ(output.get(), plain_address);
    EXPECT_FALSE(output->is_terminal());
}

TEST_F(TerminalDescription, OutputIsATerminalOnlyWithADescription) {
    std::string written;
    auto plain = std::make_unique<StringOutput>(&written);
    TextOutput* plain_address = plain.get();
    // No console access is passed here, so with no description the plain output is all that is
    // left to return.
    auto unchanged = open_terminal_output(std::move(plain), environment("unknown"));
    EXPECT_EQ(unchanged.get(), plain_address);
    EXPECT_FALSE(unchanged->is_terminal());

    auto terminal = open_terminal_output(std::make_unique<StringOutput>(&written), environment("good"));
    ASSERT_TRUE(terminal->is_terminal());
    ASSERT_TRUE(terminal->set_foreground(1));
    ASSERT_TRUE(terminal->reset());
    // Colour 1 first, then the description's sgr0, which is more than a bare "\x1b[m".
    EXPECT_EQ(written, "\x1b[31m\x1b(B\x1b[m");
}

TEST(TerminalDescriptionOfThisMachine, FindsXterm256ColorInTheSystemDirectories) {
    // Only the terminal name is set, so no directory from the environment can lead the search to
    // some other description.
    TerminalEnvironment environment{.term = "xterm-256color"};
    auto description = terminal_description(environment);
    if (!description) GTEST_SKIP() << "xterm-256color is not installed";
    EXPECT_EQ(description->number("colors"), 256);
    EXPECT_EQ(description->names.front(), "xterm-256color");
}

}  // namespace
}  // namespace runner::terminal
