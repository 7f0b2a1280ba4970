#pragma once

#include <shared_mutex>

namespace runner::platform::posix {

// Held shared by the runner while it reads the environment (a tool start
// reads it whole, and searches PATH); setenv, putenv, unsetenv and clearenv,
// which the runner defines in front of the C library's, hold it exclusively
// in this process, so that a case that changes a variable never frees or
// moves an entry a tool start is reading. Other readers (getenv in a case,
// the C library's own) are not covered: for them concurrent changes stay the
// race they are in any program.
std::shared_mutex& environment_lock();

// Makes the calling process the one whose changes of the environment take the
// lock: for a worker process, forked while no thread held it, whose cases then
// change variables beside each other's tool starts as in the process they
// were forked from.
void lock_environment_changes_here();

}  // namespace runner::platform::posix
