#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runner/platform/io_error.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::platform {

// A started thread; join() waits for it. A handle that is destroyed without
// join() detaches the thread (the run driver abandons cases that way).
class ThreadHandle {
public:
    ThreadHandle();
    ThreadHandle(ThreadHandle&&) noexcept;
    ThreadHandle& operator=(ThreadHandle&&) noexcept;
    ~ThreadHandle();

    // Waits for the thread; true when its function ended by an escaping exception.
    bool join();
    bool joinable() const;

    struct State;

private:
    explicit ThreadHandle(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
    friend Result<ThreadHandle, IoError> start_thread(std::string name, std::size_t stack_size,
                                                      std::function<void()> body);
};

// While it lives, `on_end` runs on the calling thread should that thread end
// without returning past the watch and without unwinding its stack, as
// ExitThread, and pthread_exit with it, end a thread on Windows; it runs while
// the thread's stack is still there, so it may use what the frames below it
// hold. Watches on one thread run innermost first. Where ending a thread
// unwinds the stack (pthread_exit on POSIX), the watch is destroyed as its
// frame unwinds and `on_end` never runs. Made and destroyed on one thread, in
// reverse order of making.
class ThreadEndWatch {
public:
    explicit ThreadEndWatch(std::function<void()> on_end);
    ~ThreadEndWatch();
    ThreadEndWatch(const ThreadEndWatch&) = delete;
    ThreadEndWatch& operator=(const ThreadEndWatch&) = delete;

    // Runs `on_end` of this watch, then of those outside it.
    void run_ended() const;

private:
    std::function<void()> on_end_;
    // Kept only where threads end without unwinding (Windows).
    [[maybe_unused]] ThreadEndWatch* outer_ = nullptr;
};

// Runs the calling thread's watches at once, innermost first, and forgets
// them: for a thread about to end without unwinding, before its end takes
// the system's own locks (on Windows the fiber-local callbacks run under a
// lock that every starting and ending thread takes). Nothing where ending a
// thread unwinds it.
void run_thread_end_watches();

// Starts `body` on a new thread with the given name and stack size; a size
// below what the system accepts for a thread is raised to that minimum. A
// stack the system cannot provide, however large the size asked for (up to
// SIZE_MAX), fails with WouldBlock, as any temporary lack of memory does. The
// name is also kept in full for current_thread_name(); the OS may keep less of it.
Result<ThreadHandle, IoError> start_thread(std::string name, std::size_t stack_size, std::function<void()> body);

// The current thread's name: "main" for the process's first thread, the name
// given to start_thread, else "<unnamed>".
std::string current_thread_name();
// The same without a copy, for a signal handler: it allocates nothing.
std::string_view current_thread_name_view();

// The operating system's identifier of the current thread.
std::uint64_t current_thread_id();

// The number of logical processors; 1 when the system reports none.
std::size_t logical_processor_count();

// What the implementations of each platform share. run_named_body (thread.cpp)
// runs `body` on the current thread under `name` (for current_thread_name()
// and, as far as it keeps names, the operating system), then releases it;
// `name` must outlive the call. Returns whether the body ended by an exception.
bool run_named_body(const std::string& name, std::function<void()>& body);
// Defined per platform: hands the name to the operating system, and tells
// whether the calling thread is the process's first one.
void set_os_thread_name(const std::string& name);
bool is_first_thread();
// Defined per platform: keeps the calling thread's name (owned by its
// starter) for current_thread_name(), and gives it back; null when none is kept.
void keep_thread_name(const std::string* name);
const std::string* kept_thread_name();

}  // namespace runner::platform
