#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runner/terminal/console_terminal.hpp"
#include "runner/terminal/terminfo_description.hpp"
#include "runner/terminal/text_output.hpp"

namespace runner::terminal {

// What the choice of a terminal description depends on.
struct TerminalEnvironment {
    std::optional<std::string> term{};           // TERM
    std::optional<std::string> terminfo{};       // TERMINFO
    std::optional<std::string> terminfo_dirs{};  // TERMINFO_DIRS
    std::optional<std::string> msyscon{};        // MSYSCON
    std::optional<std::string> home{};           // the user's home directory
};

// The process's own TERM, TERMINFO, TERMINFO_DIRS, MSYSCON and home directory.
TerminalEnvironment process_terminal_environment();

// The description of the environment's terminal: nothing without TERM; else
// the first description file found for TERM, else (no file, or a file that
// cannot be read or parsed) the built-in one when MSYSCON is "mintty.exe",
// else nothing.
std::optional<TerminfoDescription> terminal_description(const TerminalEnvironment& environment);

// `plain` as a TerminfoTerminal when the environment's terminal has a
// description; else as a ConsoleTerminal on `console` when there is one (a
// platform whose console takes text attributes); else `plain` itself, which
// then reports no colours.
std::unique_ptr<TextOutput> open_terminal_output(std::unique_ptr<TextOutput> plain,
                                                 const TerminalEnvironment& environment,
                                                 std::optional<ConsoleAccess> console = std::nullopt);

// `plain` as the terminal that the process's environment calls for, with the
// standard-output console standing in where the platform colours its console
// through text attributes.
std::unique_ptr<TextOutput> open_process_terminal_output(std::unique_ptr<TextOutput> plain);

// The description used for the mintty terminal (MSYSCON=mintty.exe) when no
// file describes it: eight colours through the usual ANSI sequences.
TerminfoDescription mintty_description();

}  // namespace runner::terminal
