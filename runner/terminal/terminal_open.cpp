/*
 * Chooses how output is coloured, by trying a terminal description first, then a console with text
 * attributes, and otherwise returning the plain output. The process variant gathers the
 * environment and the console access, then hands both to open_terminal_output, which decides from
 * its arguments. The output passed in is owned by whichever wrapper is built around it.
 */
#include "runner/terminal/terminal_open.hpp"

#include "runner/platform/console.hpp"
#include "runner/platform/environment.hpp"
#include "runner/platform/user_home.hpp"
#include "runner/terminal/terminal.hpp"
#include "runner/terminal/terminfo_search.hpp"

namespace runner::terminal {

TerminalEnvironment process_terminal_environment() {
    return TerminalEnvironment{
        .term = platform::env_text("TERM"),
        .terminfo = platform::env_text("TERMINFO"),
        .terminfo_dirs = platform::env_text("TERMINFO_DIRS"),
        .msyscon = platform::env_text("MSYSCON"),
        .home = platform::user_home_directory(),
    };
}

std::optional<TerminfoDescription> terminal_description(const TerminalEnvironment& environment) {
    if (!environment.term) return std::nullopt;
    TerminfoLocations locations{environment.terminfo, environment.terminfo_dirs, environment.home};
    // Only the first file found counts: one that cannot be used ends the search.
    if (auto path = find_terminfo_file(*environment.term, terminfo_directories(locations))) {
        // A failed read does not return here; it falls through to the mintty check below.
        auto description = read_terminfo_file(*path);
        if (description) return std::move(description).value();
    }
    // An unset MSYSCON compares unequal to the text, so it needs no check of its own.
    if (environment.msyscon == "mintty.exe") return mintty_description();
    return std::nullopt;
}

std::unique_ptr<TextOutput> open_terminal_output(std::unique_ptr<TextOutput> plain,
                                                 const TerminalEnvironment& environment,
                                                 std::optional<ConsoleAccess> console) {
    auto description = terminal_description(environment);
    // Each branch moves the plain output and returns at once, so it is still intact when the next
    // choice is reached.
    if (description) return std::make_unique<TerminfoTerminal>(std::move(plain), std::move(*description));
    if (console) return std::make_unique<ConsoleTerminal>(std::move(plain), std::move(*console));
    return plain;
}

std::unique_ptr<TextOutput> open_process_terminal_output(std::unique_ptr<TextOutput> plain) {
    std::optional<ConsoleAccess> console;
    // When the platform has no text attributes the optional stays empty, which rules out the
    // ConsoleTerminal choice.
    if (platform::console_has_text_attributes()) console = stdout_console_access();
    return open_terminal_output(std::move(plain), process_terminal_environment(), std::move(console));
}

TerminfoDescription mintty_description() {
    TerminfoDescription description;
    description.names = {"cygwin"};
    // In setaf, %p1 pushes the colour and %d prints it after the 3, so colour 1 gives the
    // parameter 31.
    description.strings = {
        {"sgr0", "\x1b[0m"},
        {"bold", "\x1b[1m"},
        {"setaf", "\x1b[3%p1%dm"},
        {"setab", "\x1b[4%p1%dm"},
    };
    description.numbers = {{"colors", 8}};
    return description;
}

}  // namespace runner::terminal
