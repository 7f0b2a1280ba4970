#include "runner/terminal/console_terminal.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runner/report/human_text.hpp"
#include "runner/terminal/terminal_open.hpp"

namespace runner::terminal {
namespace {

TEST(ConsoleAttributes, ColorBitsSwapRedAndBlueAndAddIntensityForBrightColors) {
    // black, red, green, yellow, blue, magenta, cyan, white
    const std::uint16_t expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (unsigned color = 0; color < 16; ++color)
        EXPECT_EQ(console_color_bits(color), expected[color]) << "colour " << color;
    EXPECT_EQ(console_color_bits(17), 12);  // past 15: low three bits and intensity
}

TEST(ConsoleAttributes, AttributeHoldsForegroundLowAndBackgroundHigh) {
    struct Case {
        ConsoleColors colors;
        std::uint16_t attribute;
    };
    const Case cases[] = {
        {{7, 0}, 0x07},   // the usual default: white on black
        {{1, 0}, 0x04},   // red
        {{2, 4}, 0x12},   // green on blue
        {{3, 8}, 0x86},   // a bright background sets 0x80
        {{14, 1}, 0x4B},  // bright yellow on red
        {{15, 15}, 0xFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(console_attribute(c.colors), c.attribute) << c.colors.foreground << "/" << c.colors.background;
        EXPECT_EQ(console_colors_of(c.attribute), c.colors) << std::hex << c.attribute;
    }
}

TEST(ConsoleAttributes, ReadingAnAttributeInvertsWritingIt) {
    for (unsigned foreground = 0; foreground < 16; ++foreground) {
        for (unsigned background = 0; background < 16; ++background) {
            ConsoleColors colors{foreground, background};
            EXPECT_EQ(console_colors_of(console_attribute(colors)), colors);
        }
    }
    // Bits above the colours (such as underline, 0x8000) do not disturb the colours.
    EXPECT_EQ(console_colors_of(0x8012), (ConsoleColors{2, 4}));
}

// One journal for the output and the console, so that the order of writes,
// flushes and attribute changes shows: "ok", "flush", "attribute 0x02".
using Journal = std::vector<std::string>;

class JournalOutput final : public TextOutput {
public:
    explicit JournalOutput(Journal* journal) : journal_(journal) {}
    IoStatus write(std::string_view bytes) override {
        journal_->emplace_back(bytes);
        return {};
    }
    IoStatus flush() override {
        journal_->emplace_back("flush");
        return {};
    }

private:
    Journal* journal_;
};

std::string attribute_entry(std::uint16_t attribute) {
    char text[32];
    std::snprintf(text, sizeof text, "attribute 0x%02X", static_cast<unsigned>(attribute));
    return text;
}

// A console whose attribute reads as `initial` (or cannot be read) and whose
// changes land in the journal.
ConsoleAccess journal_console(Journal* journal, std::optional<std::uint16_t> initial) {
    return ConsoleAccess{
        .read_attribute = [initial] { return initial; },
        .set_attribute = [journal](std::uint16_t attribute) { journal->push_back(attribute_entry(attribute)); }};
}

TEST(ConsoleTerminal, ColorsAWordWithTheMappedAttributesAndRestoresTheConsolesOwn) {
    struct Case {
        const char* why;
        std::optional<std::uint16_t> initial;
        unsigned color;
        std::uint16_t colored;
        std::uint16_t restored;
    };
    const Case cases[] = {
        {"green on the usual white on black", 0x07, 2, 0x02, 0x07},
        {"red keeps a blue background", 0x17, 1, 0x14, 0x17},
        {"yellow keeps a bright background", 0x8F, 3, 0x86, 0x8F},
        {"cyan on bright yellow on red", 0x4E, 6, 0x43, 0x4E},
        {"a bright colour sets the intensity bit", 0x07, 9, 0x0C, 0x07},
        {"an unreadable console counts as white on black", std::nullopt, 2, 0x02, 0x07},
    };
    for (const Case& c : cases) {
        Journal journal;
        ConsoleTerminal terminal(std::make_unique<JournalOutput>(&journal), journal_console(&journal, c.initial));
        // As a reporter operation writes it: the word, then the operation's one flush.
        ASSERT_TRUE(report::flushed(terminal, report::write_colored(terminal, true, "ok", c.color))) << c.why;
        // Each change flushes first, so that earlier text keeps the colour it was written in.
        const Journal expected = {"flush", attribute_entry(c.colored),  "ok",
                                  "flush", attribute_entry(c.restored), "flush"};
        EXPECT_EQ(journal, expected) << c.why;
    }
}

TEST(ConsoleTerminal, ChangesReportSuccessAndTheConsoleIsReadOnlyOnce) {
    Journal journal;
    int reads = 0;
    ConsoleAccess console{.read_attribute = [&reads] { return ++reads, std::optional<std::uint16_t>(0x1E); },
                          .set_attribute = [&journal](std::uint16_t a) { journal.push_back(attribute_entry(a)); }};
    ConsoleTerminal terminal(std::make_unique<JournalOutput>(&journal), console);
    EXPECT_EQ(terminal.default_colors(), (ConsoleColors{11, 4}));
    auto switched = terminal.set_foreground(1);
    ASSERT_TRUE(switched);
    EXPECT_TRUE(switched.value());
    auto reset = terminal.reset();
    ASSERT_TRUE(reset);
    EXPECT_TRUE(reset.value());
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(journal, (Journal{"flush", "attribute 0x14", "flush", "attribute 0x1E"}));
}

// What the reports open: terminfo first, then the built-in description under
// mintty, and the console only when neither gives a description.
TEST(ConsoleTerminal, StandsInOnlyWhenNoDescriptionIsFound) {
    Journal journal;
    TerminalEnvironment no_term{};
    auto console =
        open_terminal_output(std::make_unique<JournalOutput>(&journal), no_term, journal_console(&journal, 0x07));
    ASSERT_NE(dynamic_cast<ConsoleTerminal*>(console.get()), nullptr);
    ASSERT_TRUE(report::flushed(*console, report::write_colored(*console, true, "FAILED", 1)));
    EXPECT_EQ(journal, (Journal{"flush", "attribute 0x04", "FAILED", "flush", "attribute 0x07", "flush"}));

    journal.clear();
    TerminalEnvironment mintty{.term = "no-such-terminal", .msyscon = "mintty.exe"};
    auto builtin =
        open_terminal_output(std::make_unique<JournalOutput>(&journal), mintty, journal_console(&journal, 0x07));
    ASSERT_TRUE(report::flushed(*builtin, report::write_colored(*builtin, true, "ok", 2)));
    EXPECT_EQ(journal, (Journal{"\x1b[32m", "ok", "\x1b[0m", "flush"}));

    // Without TERM mintty's built-in description does not apply either.
    journal.clear();
    TerminalEnvironment mintty_without_term{.msyscon = "mintty.exe"};
    auto console_under_mintty = open_terminal_output(std::make_unique<JournalOutput>(&journal), mintty_without_term,
                                                     journal_console(&journal, 0x07));
    ASSERT_NE(dynamic_cast<ConsoleTerminal*>(console_under_mintty.get()), nullptr);

    journal.clear();
    auto plain = open_terminal_output(std::make_unique<JournalOutput>(&journal), no_term);
    EXPECT_FALSE(plain->is_terminal());
    ASSERT_TRUE(report::flushed(*plain, report::write_colored(*plain, true, "ok", 2)));
    EXPECT_EQ(journal, (Journal{"ok", "flush"}));
}

}  // namespace
}  // namespace runner::terminal
