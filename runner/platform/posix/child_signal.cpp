#include "runner/platform/posix/child_signal.hpp"
#include "runner/platform/posix/next_definition.hpp"

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace runner::platform::posix {
namespace {

using ChangeAction = int(int, const struct sigaction*, struct sigaction*);

ChangeAction* next_sigaction() {
    static auto* const next = reinterpret_cast<ChangeAction*>(next_definition_of("sigaction"));
    return next;
}

// Read by the collecting handler; set before the handler is installed.
std::atomic<pid_t> own_group{0};

void collect_own_group(int /*signal_number*/) {
    const int saved = errno;
    const pid_t group = own_group.load(std::memory_order_relaxed);
    while (group > 0 && ::waitpid(-group, nullptr, WNOHANG) > 0) {
    }
    errno = saved;
}

bool discards_statuses(const struct sigaction& action) {
    const bool ignored = (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
    return ignored || (action.sa_flags & SA_NOCLDWAIT) != 0;
}

// What is installed in place of an action that discards statuses.
struct sigaction stand_in_for(const struct sigaction& asked) {
    struct sigaction action = asked;
    action.sa_flags &= ~SA_NOCLDWAIT;
    // Ignored, or at its default (which for SIGCHLD is to ignore it) with SA_NOCLDWAIT.
    if ((asked.sa_flags & SA_SIGINFO) == 0 && (asked.sa_handler == SIG_IGN || asked.sa_handler == SIG_DFL)) {
        action.sa_handler = collect_own_group;
        action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        ::sigemptyset(&action.sa_mask);
    }
    return action;
}

struct Said {
    std::mutex mutex;
    bool standing_in = false;
    struct sigaction asked {};  // while standing_in: what the program asked for
};

Said& said() {
    static auto* const the_said = new Said;
    return *the_said;
}

// sigaction for SIGCHLD in this process.
int change_child_signal(const struct sigaction* asked, struct sigaction* previous) {
    Said& state = said();
    std::lock_guard lock(state.mutex);
    struct sigaction installed {};
    struct sigaction before {};
    const bool stand_in = asked != nullptr && discards_statuses(*asked);
    if (stand_in) {
        own_group.store(::getpgrp());
        installed = stand_in_for(*asked);
    }
    if (next_sigaction()(SIGCHLD, stand_in ? &installed : asked, &before) != 0) return -1;
    if (previous != nullptr) *previous = state.standing_in ? state.asked : before;
    if (asked != nullptr) {
        state.standing_in = stand_in;
        if (stand_in) state.asked = *asked;
    }
    return 0;
}

// The process the hooks stand in for; a forked child is another.
std::atomic<pid_t> standing_process{::getpid()};

bool stands_in(int signal_number) {
    return signal_number == SIGCHLD && ::getpid() == standing_process.load(std::memory_order_relaxed);
}

// signal() and sysv_signal() through sigaction, with their flags.
__sighandler_t change_by_handler(__sighandler_t handler, int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    ::sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    if (change_child_signal(&action, &previous) != 0) return SIG_ERR;
    return previous.sa_handler;
}

}  // namespace

void keep_children_waitable() {
    static const bool kept = [] {
        struct sigaction current {};
        if (next_sigaction()(SIGCHLD, nullptr, &current) == 0 && discards_statuses(current))
            (void)change_child_signal(&current, nullptr);
        return true;
    }();
    (void)kept;
}

void stand_in_for_child_signal_here() { standing_process.store(::getpid()); }

}  // namespace runner::platform::posix

extern "C" {

int sigaction(int signal_number, const struct sigaction* action, struct sigaction* previous) {
    using namespace runner::platform::posix;
    if (!stands_in(signal_number)) return next_sigaction()(signal_number, action, previous);
    return change_child_signal(action, previous);
}

__sighandler_t signal(int signal_number, __sighandler_t handler) {
    using namespace runner::platform::posix;
    static auto* const next = reinterpret_cast<decltype(&signal)>(next_definition_of("signal"));
    if (!stands_in(signal_number)) return next(signal_number, handler);
    // The C library's signal keeps the handler installed and restarts calls.
    return change_by_handler(handler, SA_RESTART);
}

__sighandler_t sysv_signal(int signal_number, __sighandler_t handler) {
    using namespace runner::platform::posix;
    static auto* const next = reinterpret_cast<decltype(&sysv_signal)>(next_definition_of("sysv_signal"));
    if (!stands_in(signal_number)) return next(signal_number, handler);
    return change_by_handler(handler, SA_RESETHAND | SA_NODEFER);
}

}  // extern "C"
