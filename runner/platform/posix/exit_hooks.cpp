#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "runner/platform/exit_hooks.hpp"
#include "runner/platform/posix/next_definition.hpp"

namespace runner::platform {
namespace {

// The status that replaces a success status, 0 for none, and the process that
// asked: a child forked without exec has a status of its own.
std::atomic<int> refused_with{0};
std::atomic<pid_t> refusing_process{0};

}  // namespace

void call_at_exit(void (*hook)()) {
    std::atexit(hook);
    std::at_quick_exit(hook);
}

void refuse_success_status(int status) {
    refusing_process.store(::getpid());
    refused_with.store(status);
}

void allow_success_status() { refused_with.store(0); }

int status_to_end_with(int status) {
    const int replacement = refused_with.load();
    if (replacement == 0 || (status & 0xff) != 0 || ::getpid() != refusing_process.load()) return status;
    return replacement;
}

}  // namespace runner::platform

// Defined by the program, these come before the C library's for every caller
// (a thread a case left running, a static destructor, another library), so no
// end of the process passes by status_to_end_with. Each forwards to the next
// definition: the C library's, or a sanitizer's interceptor that wraps it.
namespace {

using EndFunction = void (*)(int);

EndFunction next_end(const char* name) {
    return reinterpret_cast<EndFunction>(runner::platform::posix::next_definition_of(name));
}

// Where the next definition cannot be found, the process ends all the same:
// an end must never return.
[[noreturn]] void end_through(EndFunction next, int status) {
    if (next != nullptr) next(status);
    ::syscall(SYS_exit_group, status);
    __builtin_unreachable();
}

}  // namespace

extern "C" {

void exit(int status) noexcept {
    static const EndFunction next = next_end("exit");
    end_through(next, runner::platform::status_to_end_with(status));
}

void quick_exit(int status) noexcept {
    static const EndFunction next = next_end("quick_exit");
    end_through(next, runner::platform::status_to_end_with(status));
}

// Declared without noexcept (throw()) by <unistd.h>, unlike the
// others by <stdlib.h>.
void _exit(int status) {
    static const EndFunction next = next_end("_exit");
    end_through(next, runner::platform::status_to_end_with(status));
}

void _Exit(int status) noexcept {
    static const EndFunction next = next_end("_Exit");
    end_through(next, runner::platform::status_to_end_with(status));
}
}
