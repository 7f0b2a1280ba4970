#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <process.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <utility>

#include "runner/platform/thread.hpp"
#include "runner/platform/windows/windows_handle.hpp"
#include "runner/platform/windows/windows_text.hpp"

namespace runner::platform {

struct ThreadHandle::State {
    windows::OwnedHandle thread;
    std::string name;
    std::function<void()> body;
    bool ended_by_exception = false;
    bool joined = false;
};

namespace {

// The process's first thread is whichever thread initialises this.
const DWORD first_thread = ::GetCurrentThreadId();

// SetThreadDescription exists from Windows 10 1607 on; older systems and some
// wine versions lack it, so it is looked up rather than linked.
using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

SetThreadDescriptionFunction set_thread_description() {
    static const auto function = [] {
        HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        FARPROC found = kernel != nullptr ? ::GetProcAddress(kernel, "SetThreadDescription") : nullptr;
        return reinterpret_cast<SetThreadDescriptionFunction>(reinterpret_cast<void (*)()>(found));
    }();
    return function;
}

// A fiber-local slot holds the thread's innermost watch: unlike a thread-local
// one it has a callback, which the system calls on the thread as it ends,
// however it ends, and only while the slot holds a watch. The capture's hook
// of ExitThread runs the watches before that (run_thread_end_watches); the
// callback is for ends that pass by the hook.
void WINAPI thread_ended(void* innermost) {
    if (innermost != nullptr) static_cast<const ThreadEndWatch*>(innermost)->run_ended();
}

DWORD watch_slot() {
    static const DWORD slot = [] {
        const DWORD allocated = ::FlsAlloc(thread_ended);
        // Only a process that already holds over a thousand slots gets none;
        // a case that ends its thread would then hang the run.
        if (allocated == FLS_OUT_OF_INDEXES) std::abort();
        return allocated;
    }();
    return slot;
}

unsigned __stdcall thread_main(void* raw) {
    // The starter's reference keeps State alive; this one is released at the end.
    auto* state_ref = static_cast<std::shared_ptr<ThreadHandle::State>*>(raw);
    std::shared_ptr<ThreadHandle::State> state = std::move(*state_ref);
    delete state_ref;
    // What the body held is released should the body end the thread, as
    // run_named_body releases it when the body returns.
    ThreadEndWatch watch([&state] {
        state->body = nullptr;
        state.reset();
    });
    state->ended_by_exception = run_named_body(state->name, state->body);
    return 0;
}

}  // namespace

// In the system's thread-local storage, not a thread_local variable: this C++
// runtime keeps those in thread-library keys, whose values pthread_exit
// releases before the thread's watches run, and they still name the thread.
DWORD name_slot() {
    static const DWORD slot = [] {
        const DWORD allocated = ::TlsAlloc();
        if (allocated == TLS_OUT_OF_INDEXES) std::abort();
        return allocated;
    }();
    return slot;
}

void keep_thread_name(const std::string* name) { ::TlsSetValue(name_slot(), const_cast<std::string*>(name)); }

// TlsGetValue clears the thread's last error, which a failure text written
// between a system call and its error's reading must leave alone.
const std::string* kept_thread_name() {
    const DWORD error = ::GetLastError();
    const auto* name = static_cast<const std::string*>(::TlsGetValue(name_slot()));
    ::SetLastError(error);
    return name;
}

ThreadEndWatch::ThreadEndWatch(std::function<void()> on_end)
    : on_end_(std::move(on_end)), outer_(static_cast<ThreadEndWatch*>(::FlsGetValue(watch_slot()))) {
    ::FlsSetValue(watch_slot(), this);
}

ThreadEndWatch::~ThreadEndWatch() { ::FlsSetValue(watch_slot(), outer_); }

void ThreadEndWatch::run_ended() const {
    try {
        if (on_end_) on_end_();
    } catch (...) {
        // The thread is ending: there is no one left to hand a failure to.
    }
    if (outer_ != nullptr) outer_->run_ended();
}

void run_thread_end_watches() {
    auto* innermost = static_cast<const ThreadEndWatch*>(::FlsGetValue(watch_slot()));
    if (innermost == nullptr) return;
    ::FlsSetValue(watch_slot(), nullptr);
    innermost->run_ended();
}

ThreadHandle::ThreadHandle() = default;
ThreadHandle::ThreadHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
ThreadHandle::ThreadHandle(ThreadHandle&&) noexcept = default;
// Dropping the handle without join() lets the thread run on: closing a thread
// handle does not end the thread.
ThreadHandle& ThreadHandle::operator=(ThreadHandle&& other) noexcept {
    if (this != &other) state_ = std::move(other.state_);
    return *this;
}
ThreadHandle::~ThreadHandle() = default;

bool ThreadHandle::joinable() const { return state_ && !state_->joined; }

bool ThreadHandle::join() {
    if (!joinable()) return false;
    ::WaitForSingleObject(state_->thread.get(), INFINITE);
    state_->joined = true;
    return state_->ended_by_exception;
}

Result<ThreadHandle, IoError> start_thread(std::string name, std::size_t stack_size, std::function<void()> body) {
    auto state = std::make_shared<ThreadHandle::State>();
    state->name = std::move(name);
    state->body = std::move(body);

    // _beginthreadex takes the size as an unsigned int, rounded up to the
    // allocation granularity of 64 KiB; a larger stack cannot be asked for, and
    // fails as a stack the system has no memory for does.
    if (stack_size > 0xFFFF0000u) {
        IoError error = IoError::from_os(ERROR_NOT_ENOUGH_MEMORY);
        error.kind = IoErrorKind::WouldBlock;
        return Err{error};
    }
    auto* state_ref = new std::shared_ptr<ThreadHandle::State>(state);
    // _beginthreadex rather than CreateThread, so that the C runtime sets the thread up.
    // The size is the stack's reservation, the size the thread may grow to.
    const auto stack = static_cast<unsigned>(stack_size);
    std::uintptr_t thread =
        ::_beginthreadex(nullptr, stack, thread_main, state_ref, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == 0) {
        // _beginthreadex leaves the system's code in _doserrno; EAGAIN is a passing lack of resources.
        const int system_code = static_cast<int>(_doserrno);
        const bool temporary = errno == EAGAIN;
        delete state_ref;
        IoError error = IoError::from_os(system_code);
        if (temporary) error.kind = IoErrorKind::WouldBlock;
        return Err{error};
    }
    state->thread.reset(reinterpret_cast<HANDLE>(thread));
    return ThreadHandle(std::move(state));
}

bool is_first_thread() { return ::GetCurrentThreadId() == first_thread; }

void set_os_thread_name(const std::string& name) {
    if (SetThreadDescriptionFunction describe = set_thread_description())
        describe(::GetCurrentThread(), windows::to_wide(name).c_str());
}

std::uint64_t current_thread_id() { return ::GetCurrentThreadId(); }

std::size_t logical_processor_count() {
    DWORD count = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return count > 0 ? count : 1;
}

}  // namespace runner::platform
