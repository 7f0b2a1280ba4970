#pragma once

#include "runner/terminal/terminfo_description.hpp"

namespace runner::terminal {

// The description used for the mintty terminal (MSYSCON=mintty.exe) when no
// file describes it: eight colours through the usual ANSI sequences.
TerminfoDescription mintty_description();

}  // namespace runner::terminal
