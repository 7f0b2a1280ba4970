#include "runner/terminal/console_attributes.hpp"

#include <gtest/gtest.h>

namespace runner::terminal {
namespace {

TEST(ConsoleAttributes, ColourBitsSwapRedAndBlueAndAddIntensityForBrightColours) {
    // black, red, green, yellow, blue, magenta, cyan, white
    const std::uint16_t expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (unsigned colour = 0; colour < 16; ++colour)
        EXPECT_EQ(console_colour_bits(colour), expected[colour]) << "colour " << colour;
    EXPECT_EQ(console_colour_bits(17), 12);  // past 15: low three bits and intensity
}

TEST(ConsoleAttributes, AttributeHoldsForegroundLowAndBackgroundHigh) {
    struct Case {
        ConsoleColours colours;
        std::uint16_t attribute;
    };
    const Case cases[] = {
        {{7, 0}, 0x07},    // the usual default: white on black
        {{1, 0}, 0x04},    // red
        {{2, 4}, 0x12},    // green on blue
        {{3, 8}, 0x86},    // a bright background sets 0x80
        {{14, 1}, 0x4B},   // bright yellow on red
        {{15, 15}, 0xFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(console_attribute(c.colours), c.attribute) << c.colours.foreground << "/" << c.colours.background;
        EXPECT_EQ(console_colours_of(c.attribute), c.colours) << std::hex << c.attribute;
    }
}

TEST(ConsoleAttributes, ReadingAnAttributeInvertsWritingIt) {
    for (unsigned foreground = 0; foreground < 16; ++foreground) {
        for (unsigned background = 0; background < 16; ++background) {
            ConsoleColours colours{foreground, background};
            EXPECT_EQ(console_colours_of(console_attribute(colours)), colours);
        }
    }
    // Bits above the colours (such as underline, 0x8000) do not disturb the colours.
    EXPECT_EQ(console_colours_of(0x8012), (ConsoleColours{2, 4}));
}

}  // namespace
}  // namespace runner::terminal
