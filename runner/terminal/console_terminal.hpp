#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "runner/terminal/text_output.hpp"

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

// How a ConsoleTerminal reaches its console: reading the text attribute once
// and setting it. A run uses the standard-output console; tests record the calls.
struct ConsoleAccess {
    std::function<std::optional<std::uint16_t>()> read_attribute;
    std::function<void(std::uint16_t)> set_attribute;
};

// The console that standard output writes to, through the platform.
ConsoleAccess stdout_console_access();

// A console colored through its text attributes rather than escape
// sequences: plain writes and flushes go to the inner output unchanged, and
// a redirected output receives plain text.
class ConsoleTerminal final : public TextOutput {
public:
    // Takes the default colors from the console's attribute now; 7 on 0 when
    // it cannot be read.
    ConsoleTerminal(std::unique_ptr<TextOutput> inner, ConsoleAccess console);

    IoStatus write(std::string_view bytes) override;
    IoStatus flush() override;
    bool is_terminal() const override { return true; }

    // Both flush the inner output (ignoring a flush error) before they set the
    // attribute, so that text written earlier keeps its color, and both
    // always succeed: a console that ignores the call cannot fail a report.
    Result<bool, IoError> set_foreground(unsigned color) override;
    Result<bool, IoError> reset() override;

    ConsoleColors default_colors() const { return defaults_; }

private:
    void apply();

    std::unique_ptr<TextOutput> inner_;
    ConsoleAccess console_;
    ConsoleColors defaults_;
    ConsoleColors current_;
};

}  // namespace runner::terminal
