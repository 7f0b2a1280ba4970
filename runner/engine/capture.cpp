#include "runner/engine/capture.hpp"

#include <exception>
#include <iostream>
#include <streambuf>

#include "runner/platform/console.hpp"

namespace runner::engine {
namespace {

thread_local std::shared_ptr<CaptureBuffer> attached_buffer;

// Held while a thread without a buffer writes to the console, and taken for
// good by the terminate handler so that nothing follows a fatal failure's text.
std::mutex& console_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Unbuffered, so that writes of std::cout and std::cerr keep their order
// inside one capture buffer.
class CapturingStreambuf final : public std::streambuf {
public:
    explicit CapturingStreambuf(std::streambuf* original) : original_(original) {}

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        if (const auto& buffer = attached_buffer) {
            buffer->append(std::string_view(data, static_cast<std::size_t>(count)));
            return count;
        }
        std::lock_guard lock(console_mutex());
        return original_->sputn(data, count);
    }

    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
        char c = traits_type::to_char_type(character);
        return xsputn(&c, 1) == 1 ? character : traits_type::eof();
    }

    int sync() override {
        if (attached_buffer) return 0;
        std::lock_guard lock(console_mutex());
        return original_->pubsync();
    }

private:
    std::streambuf* original_;
};

std::terminate_handler previous_terminate_handler = nullptr;

// A failure that cannot be unwound ends the process; what the failing case
// printed so far must not be lost with it.
[[noreturn]] void dump_capture_and_terminate() {
    if (const auto& buffer = attached_buffer) {
        std::string bytes = buffer->contents();
        (void)platform::write_stdout(bytes);
    }
    std::cout.flush();
    console_mutex().lock();
    if (previous_terminate_handler != nullptr) previous_terminate_handler();
    std::abort();
}

}  // namespace

void CaptureBuffer::append(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    bytes_.append(bytes);
}

std::string CaptureBuffer::contents() const {
    std::lock_guard lock(mutex_);
    return bytes_;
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
        std::cout.rdbuf(new CapturingStreambuf(std::cout.rdbuf()));
        std::cerr.rdbuf(new CapturingStreambuf(std::cerr.rdbuf()));
        std::clog.rdbuf(new CapturingStreambuf(std::clog.rdbuf()));
        return true;
    }();
    (void)installed;
}

FatalFailureHook::FatalFailureHook(bool active) : active_(active) {
    if (active_) previous_terminate_handler = std::set_terminate(dump_capture_and_terminate);
}

FatalFailureHook::~FatalFailureHook() {
    if (active_) std::set_terminate(previous_terminate_handler);
}

}  // namespace runner::engine
