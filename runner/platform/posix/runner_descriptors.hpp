#pragma once

#include <sys/types.h>

namespace runner::platform::posix {

// The runner's own descriptors (tool pipes, the files it writes and reads):
// each lies above the standard descriptors, so that a case's closed
// descriptor 0, 1 or 2 is never taken by one of them, is closed on exec, and
// is closed in every child forked without exec, which close-on-exec alone
// does not reach: a child that lingers holding a tool's pipe would keep that
// tool's reader waiting. Opening and registering, like unregistering and
// closing, are one step that no fork can split.

// open(2) with O_CLOEXEC added; -1 and errno on failure.
int open_runner_file(const char* path, int flags, mode_t mode = 0);

// pipe2(2) with O_CLOEXEC; -1 and errno on failure, with nothing left open.
int open_runner_pipe(int ends[2]);

// Closes a descriptor opened above; the result and errno of close(2).
int close_runner_descriptor(int fd);

}  // namespace runner::platform::posix
