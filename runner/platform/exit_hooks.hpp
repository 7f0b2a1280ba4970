#pragma once

namespace runner::platform {

// Calls `hook` when the process ends through exit or quick_exit, before the
// static objects made so far are destroyed. On Windows the C runtime of
// mingw-w64 has no quick_exit, so only exit is hooked there.
void call_at_exit(void (*hook)());

// From now on, until allow_success_status(), an end of this process that asks
// for a success status (0, or any status whose low eight bits, all that a
// parent sees, are 0) ends it with `status` instead: a run that has not
// reached a verdict of success must not end as one, whoever ends it. On POSIX
// this holds for every exit, quick_exit, _exit and _Exit, from any thread and
// from a static destructor too; processes forked from this one are not
// affected. On Windows only the runner's own ends take part (see
// docs/windows.md).
void refuse_success_status(int status);

// Lets ends of the process keep the status they ask for again.
void allow_success_status();

// The status an end of the process that asks for `status` ends with now.
int status_to_end_with(int status);

}  // namespace runner::platform
