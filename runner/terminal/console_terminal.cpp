/*
 * Translates between terminal colour numbers and console attribute bits, and colours a wrapped
 * output through them. The constructor reads the attribute once into the defaults and starts the
 * current pair from them. Changing the foreground or resetting updates the current pair first,
 * then passes it to apply, which sets the whole attribute.
 */
#include "runner/terminal/console_terminal.hpp"

#include <array>

#include "runner/platform/console.hpp"

namespace runner::terminal {
namespace {

// Swapping the red and blue bits is its own inverse, so one table serves both ways.
constexpr std::array<std::uint16_t, 8> swapped_red_blue = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint16_t intensity = 8;

}  // namespace

std::uint16_t console_color_bits(unsigned color) {
    // Colour 12 looks up entry 12 % 8 = 4, which holds 1, and the intensity bit makes it 9.
    auto bits = swapped_red_blue[color % 8];
    return static_cast<std::uint16_t>(color >= 8 ? bits | intensity : bits);
}

std::uint16_t console_attribute(ConsoleColors colors) {
    // Red on blue, 1 on 4, gives 4 | (1 << 4) = 20.
    return static_cast<std::uint16_t>(console_color_bits(colors.foreground) |
                                      (console_color_bits(colors.background) << 4));
}

ConsoleColors console_colors_of(std::uint16_t attribute) {
    return ConsoleColors{console_color_bits(attribute & 0x0Fu), console_color_bits((attribute >> 4) & 0x0Fu)};
}

namespace {

ConsoleColors colors_from(const ConsoleAccess& console) {
    std::optional<std::uint16_t> attribute = console.read_attribute();
    return attribute ? console_colors_of(*attribute) : ConsoleColors{};
}

}  // namespace

ConsoleAccess stdout_console_access() {
    return ConsoleAccess{.read_attribute = platform::stdout_console_attribute,
                         .set_attribute = platform::set_stdout_console_attribute};
}

// The defaults are read through the console_ member because the parameter has already been moved
// from, so console_ must stay declared before defaults_, and defaults_ before current_.
ConsoleTerminal::ConsoleTerminal(std::unique_ptr<TextOutput> inner, ConsoleAccess console)
    : inner_(std::move(inner)), console_(std::move(console)), defaults_(colors_from(console_)), current_(defaults_) {}

IoStatus ConsoleTerminal::write(std::string_view bytes) { return inner_->write(bytes); }

IoStatus ConsoleTerminal::flush() { return inner_->flush(); }

Result<bool, IoError> ConsoleTerminal::set_foreground(unsigned color) {
    // The background stays the one read at construction.
    current_.foreground = color;
    apply();
    return true;
}

Result<bool, IoError> ConsoleTerminal::reset() {
    current_ = defaults_;
    apply();
    return true;
}

void ConsoleTerminal::apply() {
    (void)inner_->flush();
    console_.set_attribute(console_attribute(current_));
}

}  // namespace runner::terminal
