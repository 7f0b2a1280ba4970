#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "runner/platform/posix/child_signal.hpp"
#include "runner/platform/posix/console_copies.hpp"
#include "runner/platform/posix/environment_lock.hpp"
#include "runner/platform/worker_process.hpp"

// Defined in a build with coverage data (--coverage), whose code calls it;
// null otherwise.
extern "C" void __gcov_init(void*) __attribute__((weak));

namespace runner::platform {
namespace {

// The worker's ends of its links; -1 in the owner, and in a process a case
// forks from a worker without exec, which must not keep the owner reading.
std::atomic<int> events_link{-1};
std::atomic<int> notes_link{-1};
std::atomic<int> acks_link{-1};
std::atomic<bool> in_worker{false};

void drop_links_in_child() {
    for (std::atomic<int>* link : {&events_link, &notes_link, &acks_link}) {
        int fd = link->exchange(-1);
        if (fd >= 0) ::close(fd);
    }
    in_worker.store(false);
}

bool write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Reads what is there; false once the link is closed.
bool read_some(int& fd, std::string& into) {
    char chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (got <= 0) {
            close_fd(fd);
            return false;
        }
        into.append(chunk, static_cast<std::size_t>(got));
        if (static_cast<std::size_t>(got) < sizeof chunk) return true;
    }
}

// Ends a worker that ran its cases: what it holds of standard output goes
// out, and no exit handler and no static destructor runs. They are the
// owner's: the worker is its copy, and a leak checker would count what the
// owner's other threads hold as lost here. A coverage build ends as any
// program does, since its data is written by an exit handler.
[[noreturn]] void end_worker(int status) {
    std::fflush(nullptr);
    if (__gcov_init != nullptr) std::exit(status);
    ::_exit(status);
}

void (*crash_callback)(int) = nullptr;

void on_fatal_signal(int number) {
    const int saved_errno = errno;
    if (crash_callback != nullptr) crash_callback(number);
    // The default effect: the process ends by the signal.
    ::signal(number, SIG_DFL);
    sigset_t just_this;
    ::sigemptyset(&just_this);
    ::sigaddset(&just_this, number);
    ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(number);
    errno = saved_errno;
}

// Room for the handler's own frames, a sanitizer's among them.
std::size_t signal_stack_size() { return std::max<std::size_t>(static_cast<std::size_t>(SIGSTKSZ) * 4, 256 * 1024); }

// Stacks of threads that ended, for the next threads: a case per thread
// would otherwise map and unmap one each, and an unmapping stops every
// thread of the process for a moment. Never destroyed.
struct SpareStacks {
    std::mutex mutex;
    std::vector<void*> stacks;
};

SpareStacks& spare_stacks() {
    static auto* spare = new SpareStacks;
    return *spare;
}

// A thread's alternate signal stack, kept for another thread when it ends.
struct SignalStack {
    void* memory = nullptr;

    ~SignalStack() {
        if (memory == nullptr) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        std::lock_guard lock(spare_stacks().mutex);
        spare_stacks().stacks.push_back(memory);
    }
};

thread_local SignalStack signal_stack;

}  // namespace

std::string WorkerEnd::describe() const {
    if (!signalled) return "ended with status " + std::to_string(number);
    std::string text = "was killed by signal " + std::to_string(number);
    if (const char* name = signal_name(number); *name != '\0') text += std::string(" (") + name + ")";
    return text;
}

WorkerProcess::WorkerProcess(WorkerProcess&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      events_(std::exchange(other.events_, -1)),
      notes_(std::exchange(other.notes_, -1)),
      acks_(std::exchange(other.acks_, -1)) {}

WorkerProcess& WorkerProcess::operator=(WorkerProcess&& other) noexcept {
    if (this != &other) {
        this->~WorkerProcess();
        new (this) WorkerProcess(std::move(other));
    }
    return *this;
}

WorkerProcess::~WorkerProcess() {
    if (id_ > 0) {
        kill();
        (void)reap();
    }
    close_fd(events_);
    close_fd(notes_);
    close_fd(acks_);
}

Result<WorkerProcess, IoError> WorkerProcess::start(const std::function<int()>& body) {
    static const bool registered = [] {
        ::pthread_atfork(nullptr, nullptr, drop_links_in_child);
        return true;
    }();
    (void)registered;
    int events[2];
    int notes[2];
    int acks[2];
    if (::pipe2(events, O_CLOEXEC) != 0) return Err{IoError::from_os(errno)};
    if (::pipe2(notes, O_CLOEXEC) != 0) {
        const int error = errno;
        for (int fd : {events[0], events[1]}) ::close(fd);
        return Err{IoError::from_os(error)};
    }
    if (::pipe2(acks, O_CLOEXEC) != 0) {
        const int error = errno;
        for (int fd : {events[0], events[1], notes[0], notes[1]}) ::close(fd);
        return Err{IoError::from_os(error)};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        for (int fd : {events[0], events[1], notes[0], notes[1], acks[0], acks[1]}) ::close(fd);
        return Err{IoError::from_os(error)};
    }
    if (pid == 0) {
        ::close(events[0]);
        ::close(notes[0]);
        ::close(acks[1]);
        // Set after the fork handlers, which dropped whatever this process inherited.
        events_link.store(events[1]);
        notes_link.store(notes[1]);
        acks_link.store(acks[0]);
        in_worker.store(true);
        runner::platform::posix::lock_environment_changes_here();
        runner::platform::posix::keep_standard_outputs_in_worker();
        runner::platform::posix::stand_in_for_child_signal_here();
        end_worker(body());
    }
    ::close(events[1]);
    ::close(notes[1]);
    ::close(acks[0]);
    ::fcntl(events[0], F_SETFL, O_NONBLOCK);
    ::fcntl(notes[0], F_SETFL, O_NONBLOCK);
    WorkerProcess worker;
    worker.id_ = pid;
    worker.events_ = events[0];
    worker.notes_ = notes[0];
    ::fcntl(acks[1], F_SETFL, O_NONBLOCK);
    worker.acks_ = acks[1];
    return worker;
}

bool WorkerProcess::wait(std::string& events, std::string& notes,
                         std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        if (events_ < 0 && notes_ < 0) return true;
        pollfd fds[2];
        nfds_t count = 0;
        for (int fd : {events_, notes_})
            if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
        int timeout = -1;
        if (deadline) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            timeout = left.count() < 0 ? 0 : static_cast<int>(std::min<std::int64_t>(left.count(), 1 << 30));
        }
        int ready = ::poll(fds, count, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        bool closed_one = false;
        if (events_ >= 0) closed_one |= !read_some(events_, events);
        if (notes_ >= 0) closed_one |= !read_some(notes_, notes);
        if (events_ < 0 && notes_ < 0) return true;
        (void)closed_one;
        return false;
    }
}

void WorkerProcess::acknowledge() {
    const char byte = 1;
    // A worker that is gone no longer waits.
    if (acks_ >= 0) (void)::write(acks_, &byte, 1);
}

void WorkerProcess::kill() {
    if (id_ > 0) ::kill(static_cast<pid_t>(id_), SIGKILL);
}

WorkerEnd WorkerProcess::reap() {
    WorkerEnd end;
    if (id_ <= 0) return end;
    int status = 0;
    pid_t got = 0;
    do {
        got = ::waitpid(static_cast<pid_t>(id_), &status, 0);
    } while (got < 0 && errno == EINTR);
    id_ = 0;
    if (got < 0) return end;
    if (WIFSIGNALED(status)) return WorkerEnd{true, WTERMSIG(status)};
    return WorkerEnd{false, WIFEXITED(status) ? WEXITSTATUS(status) : 0};
}

bool send_event_bytes(std::string_view bytes) {
    int fd = events_link.load();
    return fd >= 0 && write_all(fd, bytes.data(), bytes.size());
}

bool wait_for_owner() {
    int fd = acks_link.load();
    if (fd < 0) return false;
    char byte = 0;
    for (;;) {
        ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        return got == 1;
    }
}

void send_note_bytes(const char* bytes, std::size_t size) {
    int fd = notes_link.load();
    if (fd >= 0) (void)write_all(fd, bytes, size);
}

// ThreadSanitizer cannot start threads in a process forked from one that
// has several (the worker would die at its first case), so its builds keep
// their cases in the process the user started. Its runtime is found by a
// symbol it defines, linked in (Clang's way) or loaded (GCC's).
bool can_start_workers() {
    static const bool under_thread_sanitizer = ::dlsym(RTLD_DEFAULT, "__tsan_init") != nullptr;
    return !under_thread_sanitizer;
}

bool is_worker_process() { return in_worker.load(); }

const char* signal_name(int number) {
    switch (number) {
        case SIGHUP: return "SIGHUP";
        case SIGINT: return "SIGINT";
        case SIGQUIT: return "SIGQUIT";
        case SIGILL: return "SIGILL";
        case SIGTRAP: return "SIGTRAP";
        case SIGABRT: return "SIGABRT";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGKILL: return "SIGKILL";
        case SIGUSR1: return "SIGUSR1";
        case SIGSEGV: return "SIGSEGV";
        case SIGUSR2: return "SIGUSR2";
        case SIGPIPE: return "SIGPIPE";
        case SIGALRM: return "SIGALRM";
        case SIGTERM: return "SIGTERM";
        case SIGXCPU: return "SIGXCPU";
        case SIGXFSZ: return "SIGXFSZ";
        case SIGVTALRM: return "SIGVTALRM";
        case SIGPROF: return "SIGPROF";
        case SIGSYS: return "SIGSYS";
        default: return "";
    }
}

bool debugger_attached() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("TracerPid:", 0) != 0) continue;
        std::size_t digit = line.find_first_not_of(" \t", 10);
        return digit != std::string::npos && line[digit] != '0';
    }
    return false;
}

void catch_fatal_signals(void (*on_crash)(int number)) {
    crash_callback = on_crash;
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    action.sa_flags = SA_ONSTACK | SA_NODEFER;
    ::sigemptyset(&action.sa_mask);
    for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
        ::sigaction(number, &action, nullptr);
}

void give_thread_signal_stack() {
    if (signal_stack.memory != nullptr) return;
    const std::size_t size = signal_stack_size();
    void* memory = nullptr;
    {
        std::lock_guard lock(spare_stacks().mutex);
        if (!spare_stacks().stacks.empty()) {
            memory = spare_stacks().stacks.back();
            spare_stacks().stacks.pop_back();
        }
    }
    if (memory == nullptr) {
        memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return;
    }
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0) {
        std::lock_guard lock(spare_stacks().mutex);
        spare_stacks().stacks.push_back(memory);
        return;
    }
    signal_stack.memory = memory;
}

void end_process_now(int status) { ::_exit(status); }

}  // namespace runner::platform

namespace runner::platform {

void wait_for_process_end() {
    for (;;) ::pause();
}

}  // namespace runner::platform
