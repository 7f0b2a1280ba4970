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

// Every process this process can see; empty where there is no /proc. Its
// cost grows with the number of processes on the machine.
std::vector<ProcessEntry> process_table();

// The children of this process, ended but uncollected ones too. Read from
// the kernel's child list of each of this process's threads, so the cost
// grows with this process's threads and children only; where the kernel
// keeps no such lists, taken from the whole process table instead. A child
// whose thread ends while the lists are read passes to another thread of
// this process and may be missing from that one answer.
std::vector<pid_t> children_of_this_process();

// Whether a process of group `group` still runs (ended, uncollected ones do not count).
bool group_has_live_members(pid_t group);

}  // namespace runner::platform::posix
