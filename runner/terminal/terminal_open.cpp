#include "runner/terminal/terminal_open.hpp"

#include "runner/platform/environment.hpp"
#include "runner/platform/user_home.hpp"
#include "runner/terminal/terminal.hpp"
#include "runner/terminal/terminfo_builtin.hpp"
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
    if (environment.term) {
        TerminfoLocations locations{environment.terminfo, environment.terminfo_dirs, environment.home};
        // Only the first file found counts: one that cannot be used ends the search.
        if (auto path = find_terminfo_file(*environment.term, terminfo_directories(locations))) {
            auto description = read_terminfo_file(*path);
            if (description) return std::move(description).value();
        }
    }
    if (environment.msyscon == "mintty.exe") return mintty_description();
    return std::nullopt;
}

std::unique_ptr<TextOutput> open_terminal_output(std::unique_ptr<TextOutput> plain,
                                                   const TerminalEnvironment& environment) {
    auto description = terminal_description(environment);
    if (!description) return plain;
    return std::make_unique<TerminfoTerminal>(std::move(plain), std::move(*description));
}

}  // namespace runner::terminal
