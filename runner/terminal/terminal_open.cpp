#include "runner/report/terminal_open.hpp"

#include "runner/platform/environment.hpp"
#include "runner/platform/user_home.hpp"
#include "runner/report/stdout_output.hpp"
#include "runner/report/terminal.hpp"
#include "runner/report/terminfo_builtin.hpp"
#include "runner/report/terminfo_search.hpp"

namespace runner::report {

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

std::unique_ptr<ReportOutput> open_terminal_output(std::unique_ptr<ReportOutput> plain,
                                                   const TerminalEnvironment& environment) {
    auto description = terminal_description(environment);
    if (!description) return plain;
    return std::make_unique<TerminfoTerminal>(std::move(plain), std::move(*description));
}

std::unique_ptr<ReportOutput> open_stdout_output() {
    return open_terminal_output(std::make_unique<StdoutOutput>(), process_terminal_environment());
}

}  // namespace runner::report
