#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runner/platform/io_error.hpp"
#include "runner/platform/watchdog.hpp"
#include "runner/vocabulary/result.hpp"

// A worker: a process that runs a run's cases for the process the user
// started (the owner), which keeps the reports. The worker talks to its owner
// over two one-way links: the events link, written in whole messages by the
// worker's threads under a lock of their own, and the notes link, written by
// a worker that is about to end before its run is over (from a signal
// handler too, so its writes are async-signal-safe). The owner reads both
// until both are closed, and then learns how the worker ended.
namespace runner::platform {

// How a worker ended.
struct WorkerEnd {
    bool signalled = false;  // by a signal rather than an exit status
    int number = 0;          // the signal's number, or the exit status

    // "was killed by signal 9 (SIGKILL)", "ended with status 0".
    std::string describe() const;
};

// The owner's hold on a worker. Destroying it ends the worker (SIGKILL where
// there are signals) and waits for it.
class WorkerProcess {
public:
    WorkerProcess() = default;
    WorkerProcess(WorkerProcess&& other) noexcept;
    WorkerProcess& operator=(WorkerProcess&& other) noexcept;
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;
    ~WorkerProcess();

    // Starts a worker that runs `body` and then ends with its result as its
    // status, running the exit handlers as any program's end does. On Linux
    // the worker is a fork of this process (no exec), so call this while no
    // other thread of this process may hold a lock.
    static Result<WorkerProcess, IoError> start(const std::function<int()>& body);

    // Waits until bytes arrive on either link (appended to `events` or
    // `notes`), both links are closed, or `deadline` passes. Answers whether
    // both links are closed.
    bool wait(std::string& events, std::string& notes, std::optional<std::chrono::steady_clock::time_point> deadline);

    // Tells the worker that what it sent so far has been handled (see
    // wait_for_owner).
    void acknowledge();

    // Ends the worker at once; it may still be read and must still be reaped.
    void kill();

    // Waits for the worker's end (once both links are closed, or after kill).
    WorkerEnd reap();

    bool running() const { return id_ > 0; }

private:
    std::int64_t id_ = 0;
    int events_ = -1;
    int notes_ = -1;
    int acks_ = -1;
};

// In a worker: sends `bytes` whole on the events link; false when the owner
// is gone. Not for signal handlers; callers send one message at a time.
bool send_event_bytes(std::string_view bytes);

// In a worker: waits until the owner acknowledges what it was sent; false
// when the owner is gone.
bool wait_for_owner();

// In a worker: sends `bytes` on the notes link. Async-signal-safe.
void send_note_bytes(const char* bytes, std::size_t size);

// Whether this platform starts workers (Linux and POSIX: yes, but not under
// ThreadSanitizer; Windows: not yet). Where not, runs keep their cases in the
// process the user started.
bool can_start_workers();

// Whether this process is a worker.
bool is_worker_process();

// The name of a signal number ("SIGSEGV"), or "" when it has none here.
// Async-signal-safe.
const char* signal_name(int number);

// Whether a debugger is attached to this process (Linux: a tracer in
// /proc/self/status; Windows: IsDebuggerPresent).
bool debugger_attached();

// Undoes one leftover of a worker that ended: ends a process group (and waits,
// bounded, until none of it runs) or removes a tree.
void undo_leftover(const Leftover& leftover);

// In a worker: hands the registrations of watch_leftover and unwatch_leftover
// to `sink` (added: true with the leftover, dropped: false with null) instead
// of a watchdog process.
using LeftoverSink = void (*)(bool added, std::uint64_t id, const Leftover* leftover);
void send_leftovers_to(LeftoverSink sink);

// In a worker: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGTRAP, SIGSYS), calls `on_crash` with its number, on the thread's
// alternate stack when it has one, and then ends the process by that signal.
// `on_crash` must be async-signal-safe.
void catch_fatal_signals(void (*on_crash)(int number));

// Gives the calling thread an alternate signal stack, so that a stack
// overflow still reaches the handler of catch_fatal_signals; released when
// the thread ends. Nothing happens where the platform has none.
void give_thread_signal_stack();

// Waits until the process ends (another thread is ending it). Async-signal-safe.
[[noreturn]] void wait_for_process_end();

// Ends the calling process at once with `status`, running nothing.
[[noreturn]] void end_process_now(int status);

}  // namespace runner::platform
