#include "runner/terminal/console_attributes.hpp"

#include <array>

namespace runner::terminal {
namespace {

// Swapping the red and blue bits is its own inverse, so one table serves both ways.
constexpr std::array<std::uint16_t, 8> swapped_red_blue = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint16_t intensity = 8;

}  // namespace

std::uint16_t console_colour_bits(unsigned colour) {
    auto bits = swapped_red_blue[colour % 8];
    return static_cast<std::uint16_t>(colour >= 8 ? bits | intensity : bits);
}

std::uint16_t console_attribute(ConsoleColours colours) {
    return static_cast<std::uint16_t>(console_colour_bits(colours.foreground) |
                                      (console_colour_bits(colours.background) << 4));
}

ConsoleColours console_colours_of(std::uint16_t attribute) {
    return ConsoleColours{console_colour_bits(attribute & 0x0Fu), console_colour_bits((attribute >> 4) & 0x0Fu)};
}

}  // namespace runner::terminal
