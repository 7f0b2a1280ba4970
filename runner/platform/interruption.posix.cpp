#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>
#include <memory>
#include <utility>

#include "runner/platform/interruption.hpp"

namespace runner::platform {
namespace {

struct Watch {
    sigset_t signals;
    std::function<void()> clean_up;
};

[[noreturn]] void end_by(int signal_number, const sigset_t& signals) {
    ::signal(signal_number, SIG_DFL);
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    ::raise(signal_number);
    // Only reached if the signal did not end the process after all.
    ::_exit(128 + signal_number);
}

void* watch(void* raw) {
    std::unique_ptr<Watch> watch(static_cast<Watch*>(raw));
    int received = 0;
    while (::sigwait(&watch->signals, &received) != 0) {
    }
    // From here on another of these signals ends the process at once: this is
    // the only thread that does not block them, and they have their default
    // dispositions.
    for (int candidate = 1; candidate < NSIG; ++candidate)
        if (::sigismember(&watch->signals, candidate) == 1) ::signal(candidate, SIG_DFL);
    ::pthread_sigmask(SIG_UNBLOCK, &watch->signals, nullptr);
    watch->clean_up();
    end_by(received, watch->signals);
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

    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &state->signals, &previous);
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    if (::pthread_create(&thread, &attributes, watch, state.get()) == 0) {
        state.release();
    } else {
        // Without a watcher the signals keep their usual effect.
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    ::pthread_attr_destroy(&attributes);
}

}  // namespace runner::platform
