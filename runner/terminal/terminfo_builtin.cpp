/*
 * Builds a fixed description in memory whose setaf, setab and colors entries together let a
 * TerminfoTerminal report eight colours.
 */
#include "runner/terminal/terminfo_builtin.hpp"

namespace runner::terminal {

TerminfoDescription mintty_description() {
    TerminfoDescription description;
    description.names = {"cygwin"};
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
