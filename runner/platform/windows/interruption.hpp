#pragma once

#include <optional>

// The Windows side of interruption.hpp, open to its tests: a console control
// event cannot be delivered to a process that has no console, as under a
// build pipeline, so the tests hand the events to the handler themselves.
namespace runner::platform::windows {

// The exit status a run interrupted by console control event `event` ends
// with: 128 plus the number of the matching POSIX signal, as a POSIX shell
// reports a process ended by that signal (Ctrl+C and Ctrl+Break: SIGINT, 130;
// the console closing and the user logging off: SIGHUP, 129; shutdown:
// SIGTERM, 143). Nothing for an event that does not ask the process to stop.
std::optional<unsigned> interruption_exit_status(unsigned long event);

// What the handler installed by watch_interruptions does with `event`, as if
// the system had called it: false when no watch is installed or the event
// does not ask to stop; otherwise it does not return.
bool deliver_console_event(unsigned long event);

}  // namespace runner::platform::windows
