#pragma once

namespace runner::platform::posix {

// Keeps the exit statuses of this process's children to be collected. With
// SIGCHLD ignored, or set with SA_NOCLDWAIT, the kernel would collect every
// child as it ends, and a tool run could no longer learn how its tool ended
// ("No child processes"). The runner defines sigaction, signal and
// sysv_signal in front of the C library's: a program that asks for either for
// SIGCHLD gets, in their place, a handler that collects only the ended
// children of this process's own process group (every tool leads a group of
// its own), so that what a case forks itself still leaves no zombie, while
// asking for the disposition answers what was asked. A handler of the
// program's own with SA_NOCLDWAIT is installed without the flag. Called before every tool
// start; the first call also stands in for a disposition the process started
// with (an ignored SIGCHLD survives exec). A child forked without exec
// changes its own dispositions unhindered.
void keep_children_waitable();

// Makes the calling process the one that stands in for SIGCHLD dispositions:
// for a worker process, forked to run the cases as the process it was forked
// from would, whose tools must stay waitable however its cases set SIGCHLD.
void stand_in_for_child_signal_here();

}  // namespace runner::platform::posix
