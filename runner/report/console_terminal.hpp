#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "runner/platform/console_attributes.hpp"
#include "runner/report/report_output.hpp"

namespace runner::report {

// How a ConsoleTerminal reaches its console: reading the text attribute once
// and setting it. A run uses the standard-output console; tests record the calls.
struct ConsoleAccess {
    std::function<std::optional<std::uint16_t>()> read_attribute;
    std::function<void(std::uint16_t)> set_attribute;
};

// The console that standard output writes to, through the platform.
ConsoleAccess stdout_console_access();

// A console coloured through its text attributes rather than escape
// sequences: plain writes and flushes go to the inner output unchanged, and
// a redirected output receives plain text.
class ConsoleTerminal final : public ReportOutput {
public:
    // Takes the default colours from the console's attribute now; 7 on 0 when
    // it cannot be read.
    ConsoleTerminal(std::unique_ptr<ReportOutput> inner, ConsoleAccess console);

    IoStatus write(std::string_view bytes) override;
    IoStatus flush() override;
    bool is_terminal() const override { return true; }

    // Both flush the inner output (ignoring a flush error) before they set the
    // attribute, so that text written earlier keeps its colour, and both
    // always succeed: a console that ignores the call cannot fail a report.
    Result<bool, IoError> set_foreground(unsigned colour) override;
    Result<bool, IoError> reset() override;

    platform::ConsoleColours default_colours() const { return defaults_; }

private:
    void apply();

    std::unique_ptr<ReportOutput> inner_;
    ConsoleAccess console_;
    platform::ConsoleColours defaults_;
    platform::ConsoleColours current_;
};

}  // namespace runner::report
