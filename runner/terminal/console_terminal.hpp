#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "runner/terminal/console_attributes.hpp"
#include "runner/terminal/text_output.hpp"

namespace runner::terminal {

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
