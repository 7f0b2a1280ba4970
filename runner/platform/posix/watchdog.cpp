#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "runner/platform/directory_tree.hpp"
#include "runner/platform/posix/process_table.hpp"
#include "runner/platform/watchdog.hpp"
#include "runner/platform/worker_process.hpp"

namespace runner::platform {
namespace {

// What goes over the link, one message after another: a header, then
// `length` bytes (a tree's path; a group's id as 8 bytes; nothing to drop).
enum class Op : char { Tree = 'T', Group = 'G', Drop = 'D' };

struct Header {
    Op op;
    std::uint64_t id;
    std::uint32_t length;
};

// A header as it goes over the link: its fields one after another, in this
// machine's byte order, with none of the struct's padding.
constexpr std::size_t header_size = sizeof(Op) + sizeof(std::uint64_t) + sizeof(std::uint32_t);
using HeaderBytes = std::array<char, header_size>;

HeaderBytes serialised(const Header& header) {
    HeaderBytes bytes{};
    std::memcpy(bytes.data(), &header.op, sizeof header.op);
    std::memcpy(bytes.data() + sizeof header.op, &header.id, sizeof header.id);
    std::memcpy(bytes.data() + sizeof header.op + sizeof header.id, &header.length, sizeof header.length);
    return bytes;
}

Header deserialised(const HeaderBytes& bytes) {
    Header header{};
    std::memcpy(&header.op, bytes.data(), sizeof header.op);
    std::memcpy(&header.id, bytes.data() + sizeof header.op, sizeof header.id);
    std::memcpy(&header.length, bytes.data() + sizeof header.op + sizeof header.id, sizeof header.length);
    return header;
}

// This process's end of the link; -1 when there is no watchdog.
std::atomic<int> link_fd{-1};
std::mutex link_mutex;  // messages are sent whole, one at a time
std::uint64_t next_id = 1;
// In a worker, where the registrations go instead (worker_process.hpp).
std::atomic<LeftoverSink> leftover_sink{nullptr};

// A process forked from this one must not hold the link: the watchdog would
// wait for it too.
void drop_link_in_child() {
    int fd = link_fd.exchange(-1);
    if (fd >= 0) ::close(fd);
}

bool send_all(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receive_all(int fd, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t got = ::recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void send_message(Op op, std::uint64_t id, const void* payload, std::uint32_t length) {
    int fd = link_fd.load();
    if (fd < 0) return;
    const HeaderBytes header = serialised(Header{op, id, length});
    // A watchdog that is gone makes the sends fail; the run goes on without it.
    if (send_all(fd, header.data(), header.size()) && length > 0) (void)send_all(fd, payload, length);
}

// Ends every process of `group` and waits, bounded, until none of them runs:
// they must not write into a tree that is about to be removed.
void end_group(pid_t group) {
    if (group <= 1) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::kill(-group, SIGKILL) == 0 && posix::group_has_live_members(group)) {
        if (std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct Held {
    Op op;
    std::string payload;
};

// The watchdog's life: collect registrations until the runner's end of the
// link closes, then undo what is still registered, newest first.
[[noreturn]] void watch(int fd) {
    std::map<std::uint64_t, Held> held;
    for (;;) {
        HeaderBytes bytes{};
        if (!receive_all(fd, bytes.data(), bytes.size())) break;
        const Header header = deserialised(bytes);
        std::string payload(header.length, '\0');
        if (header.length > 0 && !receive_all(fd, payload.data(), header.length)) break;
        if (header.op == Op::Drop)
            held.erase(header.id);
        else
            held[header.id] = Held{header.op, std::move(payload)};
    }
    for (auto entry = held.rbegin(); entry != held.rend(); ++entry) {
        const Held& leftover = entry->second;
        if (leftover.op == Op::Group && leftover.payload.size() == sizeof(std::int64_t)) {
            std::int64_t group = 0;
            std::memcpy(&group, leftover.payload.data(), sizeof group);
            end_group(static_cast<pid_t>(group));
        } else if (leftover.op == Op::Tree && !leftover.payload.empty()) {
            remove_tree(std::filesystem::path(leftover.payload));
        }
    }
    ::_exit(0);
}

// Runs in the forked watchdog: sheds what the runner holds besides its
// standard output and error, then watches.
[[noreturn]] void become_watchdog(int fd) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_NAME, "test-watchdog");
    for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGTSTP, SIGTTIN,
                              SIGTTOU, SIGVTALRM, SIGPROF})
        ::signal(signal_number, SIG_IGN);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0 && null != STDIN_FILENO) {
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
    constexpr int kept = 3;
    if (fd != kept) {
        if (::dup2(fd, kept) < 0) ::_exit(0);
        ::close(fd);
    }
    ::close_range(kept + 1, ~0U, 0);
    watch(kept);
}

}  // namespace

void start_watchdog() {
    static bool started = false;
    if (started) return;
    started = true;

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    if (pid == 0) {
        ::close(ends[0]);
        become_watchdog(ends[1]);
    }
    ::close(ends[1]);
    link_fd.store(ends[0]);
    ::pthread_atfork(nullptr, nullptr, drop_link_in_child);
}

std::uint64_t watch_leftover(const Leftover& leftover) {
    if (LeftoverSink sink = leftover_sink.load()) {
        std::lock_guard lock(link_mutex);
        std::uint64_t id = next_id++;
        sink(true, id, &leftover);
        return id;
    }
    if (link_fd.load() < 0) return 0;
    std::lock_guard lock(link_mutex);
    std::uint64_t id = next_id++;
    if (leftover.kind == Leftover::Kind::ProcessGroup) {
        std::int64_t group = leftover.group;
        send_message(Op::Group, id, &group, sizeof group);
    } else {
        const std::string& path = leftover.tree.native();
        send_message(Op::Tree, id, path.data(), static_cast<std::uint32_t>(path.size()));
    }
    return id;
}

void unwatch_leftover(std::uint64_t id) {
    if (id == 0) return;
    std::lock_guard lock(link_mutex);
    if (LeftoverSink sink = leftover_sink.load()) {
        sink(false, id, nullptr);
        return;
    }
    send_message(Op::Drop, id, nullptr, 0);
}

void send_leftovers_to(LeftoverSink sink) {
    // What the watchdog link held belongs to the process that made it.
    drop_link_in_child();
    leftover_sink.store(sink);
}

void undo_leftover(const Leftover& leftover) {
    if (leftover.kind == Leftover::Kind::ProcessGroup)
        end_group(static_cast<pid_t>(leftover.group));
    else if (!leftover.tree.empty())
        remove_tree(leftover.tree);
}

}  // namespace runner::platform
