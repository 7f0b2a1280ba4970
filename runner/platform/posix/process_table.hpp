#pragma once

#include <sys/types.h>

#include <vector>

namespace runner::platform::posix {

// One process as /proc shows it.
struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    char state = '?';  // 'Z' for a process that ended and waits to be collected
};

// Every process this process can see; empty where there is no /proc.
std::vector<ProcessEntry> process_table();

// Whether a process of group `group` still runs (ended, uncollected ones do not count).
bool group_has_live_members(pid_t group);

}  // namespace runner::platform::posix
