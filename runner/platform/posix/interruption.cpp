#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>
#include <memory>
#include <thread>
#include <utility>

#include "runner/platform/interruption.hpp"

namespace runner::platform {
namespace {

// The process whose handlers these are; a process forked from it without
// exec still runs them, and for it they must act as the default would.
pid_t watching_process = 0;
// Where the handler tells the waiting thread which signal came.
int wake_fd = -1;
std::atomic<bool> stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Async-signal-safe: it may run on any thread that does not block the signal.
void on_stop_signal(int signal_number) {
    const int saved_errno = errno;
    if (::getpid() != watching_process || stop_requested.exchange(true)) {
        // A forked process, or a second signal while the first is being handled:
        // the signal's default effect, once this handler returns.
        ::signal(signal_number, SIG_DFL);
        ::raise(signal_number);
    } else {
        const auto byte = static_cast<unsigned char>(signal_number);
        while (::write(wake_fd, &byte, 1) < 0 && errno == EINTR) {
        }
    }
    errno = saved_errno;
}

struct Watch {
    int read_fd;
    sigset_t signals;
    std::function<void()> clean_up;
    // Set once the thread has started and only waits: from then on it holds
    // no lock, so this process may fork (a worker process) as if it had one thread.
    std::atomic<bool> waiting{false};
};

[[noreturn]] void end_by(int signal_number) {
    ::signal(signal_number, SIG_DFL);
    sigset_t just_this;
    ::sigemptyset(&just_this);
    ::sigaddset(&just_this, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(signal_number);
    // Only reached if the signal did not end the process after all.
    ::_exit(128 + signal_number);
}

// The waiting thread blocks every signal, so that no handler, the runner's
// or a case's own, ever runs on it and keeps it from waiting.
void* watch(void* raw) {
    std::unique_ptr<Watch> watch(static_cast<Watch*>(raw));
    unsigned char received = 0;
    watch->waiting.store(true);
    for (;;) {
        ssize_t got = ::read(watch->read_fd, &received, 1);
        if (got == 1) break;
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return nullptr;  // cannot happen while the write end is open
    }
    // From here on another of these signals ends the process at once (see on_stop_signal).
    for (int candidate = 1; candidate < NSIG; ++candidate)
        if (::sigismember(&watch->signals, candidate) == 1) ::signal(candidate, SIG_DFL);
    watch->clean_up();
    end_by(received);
}

bool ignored(int signal_number) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0) return false;
    return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void watch_interruptions(std::function<void()> clean_up) {
    static bool watching = false;
    if (watching) return;
    watching = true;

    auto state = std::make_unique<Watch>();
    ::sigemptyset(&state->signals);
    for (int signal_number : {SIGHUP, SIGINT, SIGTERM})
        if (!ignored(signal_number)) ::sigaddset(&state->signals, signal_number);
    if (::sigisemptyset(&state->signals) == 1) return;
    state->clean_up = std::move(clean_up);

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) return;
    ::fcntl(wake[1], F_SETFL, O_NONBLOCK);
    state->read_fd = wake[0];

    // The waiting thread starts with every signal blocked; this thread keeps its mask.
    sigset_t all;
    sigset_t previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started = ::pthread_create(&thread, &attributes, watch, state.get()) == 0;
    ::pthread_attr_destroy(&attributes);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!started) {
        // Without a waiting thread the signals keep their usual effect.
        ::close(wake[0]);
        ::close(wake[1]);
        return;
    }
    const sigset_t watched = state->signals;
    Watch* started_watch = state.release();
    // A thread still starting may hold the allocator's locks.
    while (!started_watch->waiting.load()) std::this_thread::yield();

    watching_process = ::getpid();
    wake_fd = wake[1];
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    // Every stop signal is held off while the handler runs, so that a second
    // one is judged only after the first was passed on.
    action.sa_mask = watched;
    // A case's system call that the signal interrupts carries on.
    action.sa_flags = SA_RESTART;
    for (int candidate = 1; candidate < NSIG; ++candidate)
        if (::sigismember(&watched, candidate) == 1) ::sigaction(candidate, &action, nullptr);
}

void yield_to_interruption() {
    if (!stop_requested.load() || ::getpid() != watching_process) return;
    for (;;) ::pause();
}

}  // namespace runner::platform
