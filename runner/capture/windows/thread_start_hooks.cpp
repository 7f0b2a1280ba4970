#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "runner/capture/thread_start_hooks.hpp"
#include "runner/capture/windows/import_redirection.hpp"
#include "runner/platform/thread.hpp"
#include "runner/platform/windows/system_function.hpp"

namespace runner::capture {
namespace {

using KeptObjects = std::vector<std::shared_ptr<const void>>;

void WINAPI release_kept(void* kept) { delete static_cast<KeptObjects*>(kept); }

// A fiber-local slot: unlike a thread-local one it has a callback, called on
// the thread as it ends.
DWORD kept_objects_slot() {
    static const DWORD slot = ::FlsAlloc(release_kept);
    return slot;
}

DWORD attachment_slot() {
    static const DWORD slot = [] {
        const DWORD allocated = ::TlsAlloc();
        // Only a process that already holds over a thousand slots gets none;
        // the runner cannot keep its cases apart without one.
        if (allocated == TLS_OUT_OF_INDEXES) std::abort();
        return allocated;
    }();
    return slot;
}

std::atomic<ThreadStartHook> installed_start_hook{nullptr};
std::atomic<ThreadBodyHook> installed_body_hook{nullptr};

using CreateThreadFunction = decltype(&::CreateThread);
CreateThreadFunction original_create_thread = nullptr;

struct HandedOver {
    std::function<void()> first;
    ThreadBody body;
    LPTHREAD_START_ROUTINE routine;
    void* argument;
};

DWORD WINAPI run_handed_over(void* raw) {
    std::unique_ptr<HandedOver> handed(static_cast<HandedOver*>(raw));
    try {
        if (handed->first) handed->first();
    } catch (...) {
        // The thread runs without what was handed over, as if started before the hook.
    }
    const LPTHREAD_START_ROUTINE routine = handed->routine;
    void* argument = handed->argument;
    ThreadBody body = std::move(handed->body);
    // Freed before the thread's own function runs, which may end the thread
    // with ExitThread and never come back here.
    handed.reset();
    if (!body) return routine(argument);
    DWORD result = 0;
    body([&] { result = routine(argument); });
    return result;
}

// Every module's CreateThread comes here, the C runtime's _beginthreadex (and
// so std::thread and std::async) included. The hook's function runs on the
// new thread before the routine, and so before the thread library has set up
// its own record of the thread.
HANDLE WINAPI create_thread(LPSECURITY_ATTRIBUTES security, SIZE_T stack_size, LPTHREAD_START_ROUTINE routine,
                            void* argument, DWORD flags, DWORD* thread_id) {
    const ThreadStartHook start_hook = installed_start_hook.load();
    const ThreadBodyHook body_hook = installed_body_hook.load();
    if (routine == nullptr) return original_create_thread(security, stack_size, routine, argument, flags, thread_id);
    std::unique_ptr<HandedOver> handed;
    try {
        std::function<void()> first = start_hook != nullptr ? start_hook() : std::function<void()>();
        ThreadBody body = body_hook != nullptr ? body_hook() : ThreadBody();
        if (!first && !body) return original_create_thread(security, stack_size, routine, argument, flags, thread_id);
        handed = std::make_unique<HandedOver>(HandedOver{std::move(first), std::move(body), routine, argument});
    } catch (...) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HANDLE thread = original_create_thread(security, stack_size, run_handed_over, handed.get(), flags, thread_id);
    if (thread != nullptr) (void)handed.release();
    return thread;
}

using ExitThreadFunction = decltype(&::ExitThread);
ExitThreadFunction original_exit_thread = nullptr;

// Every module's ExitThread comes here, the C runtime's _endthreadex (and so
// pthread_exit) included: what the thread's frames watch for runs first,
// before the system's end of the thread takes its locks.
[[noreturn]] void WINAPI exit_thread(DWORD code) {
    platform::run_thread_end_watches();
    original_exit_thread(code);
    std::abort();
}

}  // namespace

void keep_until_thread_ends(std::shared_ptr<const void> object) {
    const DWORD slot = kept_objects_slot();
    auto* kept = slot != FLS_OUT_OF_INDEXES ? static_cast<KeptObjects*>(::FlsGetValue(slot)) : nullptr;
    if (kept == nullptr) {
        kept = new KeptObjects;
        // Without a slot the list is never released, and its objects are kept
        // for the life of the process: whoever holds a plain pointer to one
        // must never see it go.
        if (slot != FLS_OUT_OF_INDEXES) ::FlsSetValue(slot, kept);
    }
    kept->push_back(std::move(object));
}

namespace {

// CreateThread is redirected in every module's import table once a hook is
// first installed, and stays so: with no hook it passes each call on as is.
void redirect_thread_creation() {
    static const bool redirected = [] {
        original_create_thread =
            reinterpret_cast<CreateThreadFunction>(platform::windows::system_function("CreateThread"));
        original_exit_thread = reinterpret_cast<ExitThreadFunction>(platform::windows::system_function("ExitThread"));
        windows::redirect_imports("ExitThread", reinterpret_cast<void*>(&exit_thread));
        return windows::redirect_imports("CreateThread", reinterpret_cast<void*>(&create_thread)) != nullptr;
    }();
    (void)redirected;
}

}  // namespace

void on_every_thread_start(ThreadStartHook hook) {
    if (hook != nullptr) redirect_thread_creation();
    installed_start_hook.store(hook);
}

void on_every_thread_body(ThreadBodyHook hook) {
    if (hook != nullptr) redirect_thread_creation();
    installed_body_hook.store(hook);
}

void on_fork_child(void (* /*handler*/)()) {}

// TlsGetValue clears the thread's last error, which a hooked system call
// made on the thread must still report afterwards.
const void* thread_attachment() {
    const DWORD slot = attachment_slot();
    const DWORD error = ::GetLastError();
    const void* value = ::TlsGetValue(slot);
    ::SetLastError(error);
    return value;
}

void attach_to_thread(const void* value) { ::TlsSetValue(attachment_slot(), const_cast<void*>(value)); }

}  // namespace runner::capture
