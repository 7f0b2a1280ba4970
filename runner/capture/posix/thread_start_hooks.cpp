#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "runner/capture/thread_start_hooks.hpp"
#include "runner/platform/posix/next_definition.hpp"

namespace runner::capture {
namespace {

std::atomic<ThreadStartHook> installed_start_hook{nullptr};
std::atomic<ThreadBodyHook> installed_body_hook{nullptr};

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// The definition this program's pthread_create stands in front of: the C
// library's, or a sanitizer's interceptor that wraps it in turn.
CreateThread next_create_thread() {
    static const auto next = reinterpret_cast<CreateThread>(platform::posix::next_definition_of("pthread_create"));
    return next;
}

struct HandedOver {
    std::function<void()> first;
    ThreadBody body;
    void* (*routine)(void*);
    void* argument;
};

void* run_handed_over(void* raw) {
    std::unique_ptr<HandedOver> handed(static_cast<HandedOver*>(raw));
    if (handed->first) handed->first();
    void* (*routine)(void*) = handed->routine;
    void* argument = handed->argument;
    ThreadBody body = std::move(handed->body);
    // Freed before the thread's own function runs, which may end the thread
    // with pthread_exit and never come back here.
    handed.reset();
    if (!body) return routine(argument);
    void* result = nullptr;
    body([&] { result = routine(argument); });
    return result;
}

}  // namespace

void on_every_thread_start(ThreadStartHook hook) { installed_start_hook.store(hook); }

void on_every_thread_body(ThreadBodyHook hook) { installed_body_hook.store(hook); }

void on_fork_child(void (*handler)()) { ::pthread_atfork(nullptr, nullptr, handler); }

namespace {

// The C library keeps thread_local values in the thread's own memory, in
// place from its start until it is gone (unlike key values, which it clears
// as the thread ends).
thread_local const void* attachment = nullptr;

}  // namespace

const void* thread_attachment() { return attachment; }

void attach_to_thread(const void* value) { attachment = value; }

}  // namespace runner::capture

// Defined by the program, this pthread_create comes before the C library's for
// every caller, the C++ library's std::thread and other shared libraries
// included, so a thread is never started without the hook's say.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept {
    using namespace runner::capture;
    const CreateThread create = next_create_thread();
    if (create == nullptr) return EAGAIN;
    const ThreadStartHook start_hook = installed_start_hook.load();
    const ThreadBodyHook body_hook = installed_body_hook.load();
    try {
        std::function<void()> first = start_hook != nullptr ? start_hook() : std::function<void()>();
        ThreadBody body = body_hook != nullptr ? body_hook() : ThreadBody();
        if (!first && !body) return create(thread, attributes, routine, argument);
        auto handed = std::make_unique<HandedOver>(HandedOver{std::move(first), std::move(body), routine, argument});
        const int error = create(thread, attributes, run_handed_over, handed.get());
        if (error == 0) (void)handed.release();
        return error;
    } catch (...) {
        return EAGAIN;
    }
}

namespace runner::capture {
namespace {

struct KeptObjects {
    std::vector<std::shared_ptr<const void>> objects;
    int destructor_rounds = 0;
};

struct KeptObjectsKey {
    pthread_key_t key{};
    bool created = false;
};

const KeptObjectsKey& kept_objects_key();

// The thread's other key destructors may still use what is kept here (a
// destructor of the program's that prints, say), and they may run after this
// one in the same round. So the objects are kept through further rounds of
// the C library's, and released in the last but one: a sanitizer tears down
// its own record of the thread in the last round, after which the objects'
// destructors could no longer run under it.
void release_kept(void* raw) {
    auto* kept = static_cast<KeptObjects*>(raw);
    if (++kept->destructor_rounds < PTHREAD_DESTRUCTOR_ITERATIONS - 1 &&
        pthread_setspecific(kept_objects_key().key, kept) == 0)
        return;
    delete kept;
}

const KeptObjectsKey& kept_objects_key() {
    static const KeptObjectsKey key = [] {
        KeptObjectsKey made;
        made.created = pthread_key_create(&made.key, release_kept) == 0;
        return made;
    }();
    return key;
}

}  // namespace

void keep_until_thread_ends(std::shared_ptr<const void> object) {
    const KeptObjectsKey& key = kept_objects_key();
    auto* kept = key.created ? static_cast<KeptObjects*>(pthread_getspecific(key.key)) : nullptr;
    if (kept == nullptr) {
        kept = new KeptObjects;
        // Without a key the list is never released, and its objects are kept
        // for the life of the process: whoever holds a plain pointer to one
        // must never see it go.
        if (key.created) pthread_setspecific(key.key, kept);
    }
    kept->objects.push_back(std::move(object));
}

}  // namespace runner::capture
