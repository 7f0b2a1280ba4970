#include "runner/engine/capture.hpp"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <streambuf>
#include <utility>

#include "runner/platform/c_standard_streams.hpp"
#include "runner/platform/ordered_console.hpp"
#include "runner/platform/thread_exit.hpp"
#include "runner/platform/thread_start.hpp"

namespace runner::engine {
namespace {

using platform::StandardStream;

// A plain pointer to the buffer that a CaptureScope, or the thread itself
// (see hand_over_capture), keeps alive: some C++ runtimes (mingw-w64's) run the
// destructors of thread_local objects after freeing their storage, and the heap
// does not survive that.
thread_local const std::shared_ptr<CaptureBuffer>* attached_buffer = nullptr;

// Every write of a print facility ends here, on the writing thread: in its
// capture buffer when it has one, else on the console in order with the reports.
bool route_write(StandardStream stream, std::string_view bytes) {
    if (attached_buffer != nullptr) {
        (*attached_buffer)->append(bytes);
        return true;
    }
    platform::IoStatus written = stream == StandardStream::Output ? platform::console_write_out(bytes)
                                                                   : platform::console_write_err(bytes);
    return static_cast<bool>(written);
}

// Unbuffered, so that writes of the C++ streams and of C's streams keep their
// order inside one capture buffer.
class RoutingStreambuf final : public std::streambuf {
public:
    explicit RoutingStreambuf(StandardStream stream) : stream_(stream) {}

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        return route_write(stream_, std::string_view(data, static_cast<std::size_t>(count))) ? count : 0;
    }

    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
        char c = traits_type::to_char_type(character);
        return xsputn(&c, 1) == 1 ? character : traits_type::eof();
    }

    int sync() override {
        if (attached_buffer != nullptr || stream_ == StandardStream::Error) return 0;
        return platform::console_flush_out() ? 0 : -1;
    }

private:
    StandardStream stream_;
};

std::terminate_handler previous_terminate_handler = nullptr;

// A failure that cannot be unwound ends the process; what the failing case
// printed so far must not be lost with it.
[[noreturn]] void dump_capture_and_terminate() {
    // Detached first, so that the fatal text itself reaches the console.
    if (const std::shared_ptr<CaptureBuffer>* buffer = std::exchange(attached_buffer, nullptr))
        (void)platform::console_write_out((*buffer)->contents());
    platform::console_hold_for_exit();
    if (previous_terminate_handler != nullptr) previous_terminate_handler();
    std::abort();
}

// The new thread keeps the buffer until it ends, however long it outlives
// the case that started it.
std::function<void()> hand_over_capture() {
    if (attached_buffer == nullptr) return {};
    return [buffer = *attached_buffer] {
        auto kept = std::make_shared<const std::shared_ptr<CaptureBuffer>>(buffer);
        attached_buffer = kept.get();
        platform::keep_until_thread_ends(std::move(kept));
    };
}

void flush_console_at_exit() { (void)platform::console_flush_out(); }

}  // namespace

void CaptureBuffer::append(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    bytes_.append(bytes);
}

std::string CaptureBuffer::contents() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::string CaptureBuffer::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(bytes_, {});
}

std::shared_ptr<CaptureBuffer> current_capture() {
    return attached_buffer != nullptr ? *attached_buffer : nullptr;
}

CaptureScope::CaptureScope(std::shared_ptr<CaptureBuffer> buffer)
    : buffer_(std::move(buffer)), previous_(std::exchange(attached_buffer, buffer_ ? &buffer_ : nullptr)) {}

CaptureScope::~CaptureScope() { attached_buffer = previous_; }

void install_stream_capture() {
    // The buffers are never destroyed: the standard streams are flushed at
    // exit after every function-local static is gone, and must still find them.
    static const bool installed = [] {
        std::cout.flush();
        std::clog.flush();
        std::cout.rdbuf(new RoutingStreambuf(StandardStream::Output));
        std::cerr.rdbuf(new RoutingStreambuf(StandardStream::Error));
        std::clog.rdbuf(new RoutingStreambuf(StandardStream::Error));
        platform::route_c_standard_streams(route_write);
        // Whatever a suite writes after its run still has to leave the line buffer.
        std::atexit(flush_console_at_exit);
        return true;
    }();
    (void)installed;
}

void pass_capture_to_new_threads() { platform::on_every_thread_start(hand_over_capture); }

FatalFailureHook::FatalFailureHook(bool active) : active_(active) {
    if (active_) previous_terminate_handler = std::set_terminate(dump_capture_and_terminate);
}

FatalFailureHook::~FatalFailureHook() {
    if (active_) std::set_terminate(previous_terminate_handler);
}

}  // namespace runner::engine
