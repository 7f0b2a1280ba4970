#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace runner::capture {

// The bytes one case writes through the print facilities to standard output
// and standard error, in write order, plus its failure texts. Shared by the
// case's thread and every thread it starts, directly or through threads of
// its own.
class CaptureBuffer {
public:
    CaptureBuffer();

    // A number no other buffer of the process has.
    std::uint64_t serial() const { return serial_; }
    // What the writes into this buffer did to standard output and standard
    // error, in that order, that later writes depend on (print_routing.hpp).
    std::atomic<std::uint8_t>* stream_states() { return stream_states_; }

    void append(std::string_view bytes);
    std::string contents() const;
    // The bytes so far, leaving the buffer empty: what a case's report takes
    // once the case has ended, without a copy.
    std::string take();
    // The bytes so far without taking the lock, which the calling thread may
    // hold: only for a process that is about to end on this thread.
    std::string_view unlocked_view() const { return bytes_; }

private:
    // Held only while a write's bytes are copied in, so nearly always free:
    // taken with one atomic exchange, and a thread that finds it held gives
    // way until the holder, about to let go, has.
    class ShortLock {
    public:
        void lock() {
            while (held_.exchange(true, std::memory_order_acquire))
                while (held_.load(std::memory_order_relaxed)) std::this_thread::yield();
        }
        void unlock() { held_.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> held_{false};
    };

    const std::uint64_t serial_;
    std::atomic<std::uint8_t> stream_states_[2]{};
    mutable ShortLock lock_;
    std::string bytes_;
};

// The buffer attached to the calling thread, or null.
std::shared_ptr<CaptureBuffer> current_capture();

// Attaches a buffer to the calling thread for the guard's lifetime, then
// restores whatever was attached before.
class CaptureScope {
public:
    explicit CaptureScope(std::shared_ptr<CaptureBuffer> buffer);
    ~CaptureScope();
    CaptureScope(const CaptureScope&) = delete;
    CaptureScope& operator=(const CaptureScope&) = delete;

private:
    std::shared_ptr<CaptureBuffer> buffer_;
    const std::shared_ptr<CaptureBuffer>* previous_;
};

// Routes what the print facilities write to standard output and standard
// error through the per-thread capture buffers, leaving the stream objects
// as they are. Threads without a buffer write to the console on the same
// ordered path as the reports, so their output appears where it was written
// relative to the report lines. Idempotent.
void install_stream_capture();

// From now on every thread started by a thread that has a capture buffer gets
// the same buffer from its start, however it is started. Stays on until the
// process ends.
void pass_capture_to_new_threads();

// While alive, a failure that cannot be unwound (std::terminate) first writes
// the failing thread's captured bytes to standard output, then keeps both
// output streams locked so that nothing follows the fatal text.
class FatalFailureHook {
public:
    explicit FatalFailureHook(bool active);
    ~FatalFailureHook();
    FatalFailureHook(const FatalFailureHook&) = delete;
    FatalFailureHook& operator=(const FatalFailureHook&) = delete;

private:
    bool active_;
};

// The case a thread works for: a number other than 0 that the case's runner
// sets on the case's thread, and that every thread the case starts gets from
// its start (see pass_case_to_new_threads). 0 on threads of no case.
std::uint64_t thread_case();

// Where the writes of threads without a buffer go instead of the ordered
// console: a worker process hands them to its owner, in order with its
// reports. `bytes` empty and `flush` true asks for a flush of standard output.
using UncapturedSink = bool (*)(bool error_stream, std::string_view bytes, bool flush);
void send_uncaptured_to(UncapturedSink sink);

// The calling thread's captured bytes so far, read without the buffer's
// lock: for a process about to end on this thread (a signal handler's).
std::string_view captured_so_far_unlocked();

// Sets the calling thread's case for the guard's lifetime.
class ThreadCaseScope {
public:
    explicit ThreadCaseScope(std::uint64_t which);
    ~ThreadCaseScope();
    ThreadCaseScope(const ThreadCaseScope&) = delete;
    ThreadCaseScope& operator=(const ThreadCaseScope&) = delete;

private:
    std::uint64_t previous_;
};

// From now on every thread started by a thread of a case gets that case, and
// runs `on_start` (when not null) before its own function. Stays on until
// the process ends.
void pass_case_to_new_threads(void (*on_start)());

// Starts a std::thread whose writes land in the starting thread's capture
// buffer, so output of helper threads stays with the case that made them.
// Needed only where the runner cannot take part in thread creation itself
// (see pass_capture_to_new_threads).
template <class F, class... Args>
std::thread captured_thread(F&& function, Args&&... args) {
    return std::thread(
        [buffer = current_capture()](auto&& body, auto&&... body_args) {
            CaptureScope scope(buffer);
            std::invoke(std::forward<decltype(body)>(body), std::forward<decltype(body_args)>(body_args)...);
        },
        std::forward<F>(function), std::forward<Args>(args)...);
}

}  // namespace runner::capture
