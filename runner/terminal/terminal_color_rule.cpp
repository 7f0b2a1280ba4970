/*
 * Lets the mode alone decide for Always and Never, so the capture and terminal flags matter only
 * under Auto.
 */
#include "runner/terminal/terminal_color_rule.hpp"

namespace runner::terminal {

bool use_color(cli::ColorMode mode, bool no_capture, bool stdout_is_terminal) {
    switch (mode) {
        case cli::ColorMode::Always: return true;
        case cli::ColorMode::Never: return false;
        case cli::ColorMode::Auto: break;
    }
    return !no_capture && stdout_is_terminal;
}

}  // namespace runner::terminal
