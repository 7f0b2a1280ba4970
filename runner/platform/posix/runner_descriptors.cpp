#include "runner/platform/posix/runner_descriptors.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

namespace runner::platform::posix {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<int> descriptors;
};

// Held over every fork from its preparation on, so that the child sees the
// registry whole and holds exactly the descriptors in it.
void lock_for_fork();
void unlock_in_parent();
void close_all_in_child();

// Never destroyed: forks and closes may come while statics are destroyed.
Registry& registry() {
    static Registry* const the_registry = [] {
        auto* created = new Registry;
        ::pthread_atfork(lock_for_fork, unlock_in_parent, close_all_in_child);
        return created;
    }();
    return *the_registry;
}

void lock_for_fork() { registry().mutex.lock(); }

void unlock_in_parent() { registry().mutex.unlock(); }

void close_all_in_child() {
    Registry& held = registry();
    for (int fd : held.descriptors) ::close(fd);
    held.descriptors.clear();
    held.mutex.unlock();
}

// Moves a new descriptor above the standard ones: it lands on one of them
// only while that is closed, which a case's close does not make it (the
// capture stands in for such closes), but a raw close or freopen's own may.
int above_standard(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return moved;
}

void add(Registry& held, int fd) {
    try {
        held.descriptors.push_back(fd);
    } catch (...) {
        // Without memory it stays closed on exec only.
    }
}

}  // namespace

int open_runner_file(const char* path, int flags, mode_t mode) {
    Registry& held = registry();
    std::lock_guard lock(held.mutex);
    const int fd = above_standard(::open(path, flags | O_CLOEXEC, mode));
    if (fd >= 0) add(held, fd);
    return fd;
}

int open_runner_pipe(int ends[2]) {
    Registry& held = registry();
    std::lock_guard lock(held.mutex);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    fds[0] = above_standard(fds[0]);
    fds[1] = above_standard(fds[1]);
    if (fds[0] < 0 || fds[1] < 0) {
        const int saved = errno;
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
        errno = saved;
        return -1;
    }
    add(held, fds[0]);
    add(held, fds[1]);
    ends[0] = fds[0];
    ends[1] = fds[1];
    return 0;
}

int close_runner_descriptor(int fd) {
    Registry& held = registry();
    std::lock_guard lock(held.mutex);
    if (auto found = std::find(held.descriptors.begin(), held.descriptors.end(), fd); found != held.descriptors.end())
        held.descriptors.erase(found);
    return ::close(fd);
}

}  // namespace runner::platform::posix
