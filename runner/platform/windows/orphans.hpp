#pragma once

#include "runner/platform/windows/windows_handle.hpp"

// The Windows side of orphans.hpp, for windows/process.cpp.
namespace runner::platform::windows {

// Keeps the job object `job` (made with JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE)
// until end_adopted_orphans, which ends what is left in it: a tool that has
// ended left processes there, to be ended with the run, as the orphans of a
// POSIX tool are. Should this process end first, however it ends, closing
// the job's last handle ends them.
void keep_job_until_the_run_ends(OwnedHandle job);

}  // namespace runner::platform::windows
