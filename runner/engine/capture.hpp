#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace runner::engine {

// The bytes one case writes to std::cout, std::cerr and std::clog, in write
// order, plus its failure texts. Shared by the case's thread and every thread
// it starts through captured_thread.
class CaptureBuffer {
public:
    void append(std::string_view bytes);
    std::string contents() const;

private:
    mutable std::mutex mutex_;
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
    std::shared_ptr<CaptureBuffer> previous_;
};

// Routes std::cout, std::cerr and std::clog through the per-thread capture
// buffers; threads without a buffer write through untouched. Idempotent.
void install_stream_capture();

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

// Starts a std::thread whose writes land in the starting thread's capture
// buffer, so output of helper threads stays with the case that made them.
template <class F, class... Args>
std::thread captured_thread(F&& function, Args&&... args) {
    return std::thread(
        [buffer = current_capture()](auto&& body, auto&&... body_args) {
            CaptureScope scope(buffer);
            std::invoke(std::forward<decltype(body)>(body), std::forward<decltype(body_args)>(body_args)...);
        },
        std::forward<F>(function), std::forward<Args>(args)...);
}

}  // namespace runner::engine
