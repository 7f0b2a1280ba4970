#include "runner/terminal/console_attributes.hpp"

#include <array>

namespace runner::terminal {
namespace {

// Swapping the red and blue bits is its own inverse, so one table serves both ways.
constexpr std::array<std::uint16_t, 8> swapped_red_blue = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint16_t intensity = 8;

}  // namespace

std::uint16_t console_color_bits(unsigned color) {
    auto bits = swapped_red_blue[color % 8];
    return static_cast<std::uint16_t>(color >= 8 ? bits | intensity : bits);
}

std::uint16_t console_attribute(ConsoleColors colors) {
    return static_cast<std::uint16_t>(console_color_bits(colors.foreground) |
                                      (console_color_bits(colors.background) << 4));
}

ConsoleColors console_colors_of(std::uint16_t attribute) {
    return ConsoleColors{console_color_bits(attribute & 0x0Fu), console_color_bits((attribute >> 4) & 0x0Fu)};
}

}  // namespace runner::terminal
