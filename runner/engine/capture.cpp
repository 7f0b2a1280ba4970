#include "runner/engine/capture.hpp"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <streambuf>

#include "runner/platform/c_standard_streams.hpp"
#include "runner/platform/ordered_console.hpp"
#include "runner/platform/thread_start.hpp"

namespace runner::engine {
namespace {

using platform::StandardStream;

thread_local std::shared_ptr<CaptureBuffer> attached_buffer;

// Every write of a print facility ends here, on the writing thread: in its
// capture buffer when it has one, else on the console in order with the reports.
bool route_write(StandardStream stream, std::string_view bytes) {
    if (const auto& buffer = attached_buffer) {
        buffer->append(bytes);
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
        if (attached_buffer || stream_ == StandardStream::Error) return 0;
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
    if (std::shared_ptr<CaptureBuffer> buffer = std::move(attached_buffer))
        (void)platform::console_write_out(buffer->contents());
    platform::console_hold_for_exit();
    if (previous_terminate_handler != nullptr) previous_terminate_handler();
    std::abort();
}

std::function<void()> hand_over_capture() {
    if (!attached_buffer) return {};
    return [buffer = attached_buffer] { attached_buffer = buffer; };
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

std::shared_ptr<CaptureBuffer> current_capture() { return attached_buffer; }

CaptureScope::CaptureScope(std::shared_ptr<CaptureBuffer> buffer) : previous_(std::move(attached_buffer)) {
    attached_buffer = std::move(buffer);
}

CaptureScope::~CaptureScope() { attached_buffer = std::move(previous_); }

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
