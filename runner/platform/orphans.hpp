#pragma once

namespace runner::platform {

// Makes this process the one that adopts its orphaned descendants: a process
// whose parent ends (a daemon that a tool started in a session of its own,
// whose starter then left) becomes this process's child instead of the
// system's. The children this process already has are noted and never ended.
// Only the first call has an effect. Linux only; elsewhere nothing happens.
// On Windows a tool's processes stay in its job object instead, and what a
// tool that ended left there is ended by end_adopted_orphans.
void adopt_orphans();

// Ends (SIGKILL) and collects every child of this process that it did not
// have when adopt_orphans was called, and then those that their ending
// orphaned in turn, until none is left or a few seconds have passed. Call it
// only when no case runs: a tool still running is a child too.
void end_adopted_orphans();

}  // namespace runner::platform
