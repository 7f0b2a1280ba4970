#include "runner/platform/posix/process_table.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace runner::platform::posix {
namespace {

// Reads /proc/<pid>/stat into `entry`: "pid (name) state ppid pgrp ...",
// where the name may itself hold parentheses and spaces.
bool read_entry(int proc, const char* pid_text, ProcessEntry& entry) {
    char path[64];
    std::strcpy(path, pid_text);
    std::strcat(path, "/stat");
    int fd = ::openat(proc, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[512];
    ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0) return false;
    text[length] = '\0';
    const char* after_name = std::strrchr(text, ')');
    if (after_name == nullptr || after_name[1] != ' ') return false;
    const char* cursor = after_name + 2;
    entry.state = *cursor;
    char* end = nullptr;
    entry.parent = static_cast<pid_t>(std::strtol(cursor + 1, &end, 10));
    entry.group = static_cast<pid_t>(std::strtol(end, &end, 10));
    entry.pid = static_cast<pid_t>(std::strtol(pid_text, nullptr, 10));
    return true;
}

}  // namespace

std::vector<ProcessEntry> process_table() {
    std::vector<ProcessEntry> table;
    int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return table;
    DIR* listing = ::fdopendir(proc);
    if (listing == nullptr) {
        ::close(proc);
        return table;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        ProcessEntry process;
        if (read_entry(::dirfd(listing), entry->d_name, process)) table.push_back(process);
    }
    ::closedir(listing);
    return table;
}

bool group_has_live_members(pid_t group) {
    for (const ProcessEntry& process : process_table())
        if (process.group == group && process.state != 'Z') return true;
    return false;
}

}  // namespace runner::platform::posix
