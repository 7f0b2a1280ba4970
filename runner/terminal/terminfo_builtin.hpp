#pragma once

#include "runner/report/terminfo_description.hpp"

namespace runner::report {

// The description used for the mintty terminal (MSYSCON=mintty.exe) when no
// file describes it: eight colours through the usual ANSI sequences.
TerminfoDescription mintty_description();

}  // namespace runner::report
