#include "runner/platform/posix/process_table.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Calls `each` with the name of every numbered entry of the directory `fd`
// (processes in /proc, threads in a task folder); takes `fd` over.
template <class Each>
void for_each_numbered_entry(int fd, Each each) {
    if (fd < 0) return;
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(listing))
        if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9') each(::dirfd(listing), entry->d_name);
    ::closedir(listing);
}

// Appends the pids of a thread's "children" file ("12 34 ") to `children`;
// nothing when the thread has ended meanwhile.
void read_child_list(int task_folder, const char* tid_text, std::vector<pid_t>& children) {
    std::string path = std::string(tid_text) + "/children";
    int fd = ::openat(task_folder, path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::string text;
    char chunk[512];
    for (;;) {
        ssize_t length = ::read(fd, chunk, sizeof chunk);
        if (length < 0 && errno == EINTR) continue;
        if (length <= 0) break;
        text.append(chunk, static_cast<std::size_t>(length));
    }
    ::close(fd);
    const char* cursor = text.c_str();
    for (;;) {
        char* end = nullptr;
        long pid = std::strtol(cursor, &end, 10);
        if (end == cursor) break;
        children.push_back(static_cast<pid_t>(pid));
        cursor = end;
    }
}

// Whether the kernel keeps child lists: a thread's own list exists while the
// thread runs, so its absence means none do.
bool kernel_lists_children() {
    static const bool listed = ::access("/proc/thread-self/children", R_OK) == 0;
    return listed;
}

}  // namespace

std::vector<ProcessEntry> process_table() {
    std::vector<ProcessEntry> table;
    for_each_numbered_entry(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC), [&](int proc, const char* pid) {
        ProcessEntry process;
        if (read_entry(proc, pid, process)) table.push_back(process);
    });
    return table;
}

std::vector<pid_t> children_of_this_process() {
    std::vector<pid_t> children;
    if (kernel_lists_children()) {
        for_each_numbered_entry(::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                                [&](int tasks, const char* tid) { read_child_list(tasks, tid, children); });
        return children;
    }
    const pid_t self = ::getpid();
    for (const ProcessEntry& process : process_table())
        if (process.parent == self) children.push_back(process.pid);
    return children;
}

bool group_has_live_members(pid_t group) {
    for (const ProcessEntry& process : process_table())
        if (process.group == group && process.state != 'Z') return true;
    return false;
}

}  // namespace runner::platform::posix
