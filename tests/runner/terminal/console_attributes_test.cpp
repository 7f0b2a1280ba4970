#include "runner/terminal/console_attributes.hpp"

#include <gtest/gtest.h>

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
        {{7, 0}, 0x07},    // the usual default: white on black
        {{1, 0}, 0x04},    // red
        {{2, 4}, 0x12},    // green on blue
        {{3, 8}, 0x86},    // a bright background sets 0x80
        {{14, 1}, 0x4B},   // bright yellow on red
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

}  // namespace
}  // namespace runner::terminal
