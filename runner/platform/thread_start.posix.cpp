#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <utility>

#include "runner/platform/thread_start.hpp"

namespace runner::platform {
namespace {

std::atomic<ThreadStartHook> installed_hook{nullptr};

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// The definition this program's pthread_create stands in front of: the C
// library's, or a sanitizer's interceptor that wraps it in turn.
CreateThread next_create_thread() {
    static const auto next = reinterpret_cast<CreateThread>(::dlsym(RTLD_NEXT, "pthread_create"));
    return next;
}

struct HandedOver {
    std::function<void()> first;
    void* (*routine)(void*);
    void* argument;
};

void* run_handed_over(void* raw) {
    std::unique_ptr<HandedOver> handed(static_cast<HandedOver*>(raw));
    handed->first();
    void* (*routine)(void*) = handed->routine;
    void* argument = handed->argument;
    // Freed before the thread's own function runs, which may end the thread
    // with pthread_exit and never come back here.
    handed.reset();
    return routine(argument);
}

}  // namespace

void on_every_thread_start(ThreadStartHook hook) { installed_hook.store(hook); }

void on_fork_child(void (*handler)()) { ::pthread_atfork(nullptr, nullptr, handler); }

}  // namespace runner::platform

// Defined by the program, this pthread_create comes before the C library's for
// every caller, the C++ library's std::thread and other shared libraries
// included, so a thread is never started without the hook's say.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept {
    using namespace runner::platform;
    const CreateThread create = next_create_thread();
    if (create == nullptr) return EAGAIN;
    const ThreadStartHook hook = installed_hook.load();
    if (hook == nullptr) return create(thread, attributes, routine, argument);
    try {
        std::function<void()> first = hook();
        if (!first) return create(thread, attributes, routine, argument);
        auto handed = std::make_unique<HandedOver>(HandedOver{std::move(first), routine, argument});
        const int error = create(thread, attributes, run_handed_over, handed.get());
        if (error == 0) (void)handed.release();
        return error;
    } catch (...) {
        return EAGAIN;
    }
}
