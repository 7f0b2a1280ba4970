#pragma once

#include <cstdint>

namespace runner::terminal {

// A console's foreground and background as standard terminal colour numbers
// (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white;
// 8 to 15 bright).
struct ConsoleColors {
    unsigned foreground = 7;
    unsigned background = 0;

    bool operator==(const ConsoleColors&) const = default;
};

// The four attribute bits of a colour: the console orders its colour bits
// blue, green, red, intensity, the reverse of the terminal numbering's red,
// green, blue, so 1 (red) becomes 4 and 4 (blue) becomes 1; 8 to 15 add the
// intensity bit. Colours past 15 keep only their low three bits and intensity.
std::uint16_t console_color_bits(unsigned color);

// The console text attribute for a foreground and background: foreground bits
// in the low four bits, background bits in the next four.
std::uint16_t console_attribute(ConsoleColors colors);

// The colours an attribute shows; the inverse of console_attribute for colours 0 to 15.
ConsoleColors console_colors_of(std::uint16_t attribute);

}  // namespace runner::terminal
