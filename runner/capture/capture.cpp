#include "runner/capture/capture.hpp"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <utility>

#include "runner/capture/ordered_console.hpp"
#include "runner/capture/print_routing.hpp"
#include "runner/capture/thread_start_hooks.hpp"

namespace runner::capture {
namespace {

// A plain pointer to the buffer that a CaptureScope, or the thread itself
// (see hand_over_capture), keeps alive: some C++ runtimes (mingw-w64's) run the
// destructors of thread_local objects after freeing their storage, and the heap
// does not survive that. It sits in the thread attachment (thread_start_hooks.hpp),
// which is there before a new thread's C++ runtime is, when hand_over_capture sets it.
const std::shared_ptr<CaptureBuffer>* attached() {
    return static_cast<const std::shared_ptr<CaptureBuffer>*>(thread_attachment());
}

void attach(const std::shared_ptr<CaptureBuffer>* buffer) { attach_to_thread(buffer); }

std::atomic<UncapturedSink> uncaptured_sink{nullptr};

// Every write of a print facility ends here, on the writing thread: in its
// capture buffer when it has one, else on the console in order with the reports.
bool route_write(StandardStream stream, std::string_view bytes) {
    if (const std::shared_ptr<CaptureBuffer>* buffer = attached()) {
        std::atomic<std::uint8_t>& state = (*buffer)->stream_states()[stream == StandardStream::Output ? 0 : 1];
        if ((state.load(std::memory_order_relaxed) & stream_orientation) == 0)
            (void)orient_stream(state, stream_narrow);
        (*buffer)->append(bytes);
        return true;
    }
    if (UncapturedSink sink = uncaptured_sink.load()) return sink(stream == StandardStream::Error, bytes, false);
    const int before = errno;
    platform::IoStatus written = stream == StandardStream::Output ? console_write_out(bytes) : console_write_err(bytes);
    if (written) {
        errno = before;
        return true;
    }
    // The writer sees why, as it would from the C library.
    errno = written.error().os_code.value_or(EIO);
    return false;
}

std::uint64_t current_writer() {
    const std::shared_ptr<CaptureBuffer>* buffer = attached();
    return buffer != nullptr ? (*buffer)->serial() : 0;
}

std::atomic<std::uint8_t>* current_stream_states() {
    const std::shared_ptr<CaptureBuffer>* buffer = attached();
    return buffer != nullptr ? (*buffer)->stream_states() : nullptr;
}

bool route_flush(StandardStream stream) {
    if (attached() != nullptr || stream == StandardStream::Error) return true;
    if (UncapturedSink sink = uncaptured_sink.load()) return sink(false, {}, true);
    const int before = errno;
    platform::IoStatus flushed = console_flush_out();
    if (flushed) {
        errno = before;
        return true;
    }
    errno = flushed.error().os_code.value_or(EIO);
    return false;
}

std::terminate_handler previous_terminate_handler = nullptr;

// A failure that cannot be unwound ends the process; what the failing case
// printed so far must not be lost with it.
[[noreturn]] void dump_capture_and_terminate() {
    // Detached first, so that the fatal text itself reaches the console.
    if (const std::shared_ptr<CaptureBuffer>* buffer = attached()) {
        attach(nullptr);
        (void)console_write_out((*buffer)->contents());
    }
    console_hold_for_exit();
    if (previous_terminate_handler != nullptr) previous_terminate_handler();
    std::abort();
}

// Trivially destructible, so it is there until the thread's very end.
thread_local std::uint64_t current_case = 0;
std::atomic<bool> passing_capture{false};
std::atomic<bool> passing_case{false};
std::atomic<void (*)()> case_thread_start{nullptr};

// A started thread's hold on its buffer. It lets go of the attachment before
// the buffer can go, so that writes made even later in the thread's end (by
// other thread-exit destructors) reach the console instead of freed memory.
struct HandedOverCapture {
    std::shared_ptr<CaptureBuffer> buffer;

    ~HandedOverCapture() {
        if (attached() == &buffer) attach(nullptr);
    }
};

// The new thread keeps the buffer until it ends, however long it outlives
// the case that started it.
std::function<void()> hand_over_capture() {
    const std::shared_ptr<CaptureBuffer>* attached_now = passing_capture.load() ? attached() : nullptr;
    const std::uint64_t case_now = passing_case.load() ? current_case : 0;
    if (attached_now == nullptr && case_now == 0) return {};
    return [buffer = attached_now != nullptr ? *attached_now : nullptr, case_now] {
        if (case_now != 0) {
            current_case = case_now;
            if (void (*on_start)() = case_thread_start.load()) on_start();
        }
        if (!buffer) return;
        auto kept = std::make_shared<HandedOverCapture>(HandedOverCapture{buffer});
        attach(&kept->buffer);
        keep_until_thread_ends(std::move(kept));
    };
}

// A forked child writes as a program of its own; the buffer belongs to the
// parent's case.
void detach_in_forked_child() { attach(nullptr); }

void flush_console_at_exit() { (void)console_flush_out(); }

}  // namespace

CaptureBuffer::CaptureBuffer()
    : serial_([] {
          static std::atomic<std::uint64_t> made{0};
          return ++made;
      }()) {}

void CaptureBuffer::append(std::string_view bytes) {
    std::lock_guard lock(lock_);
    bytes_.append(bytes);
}

std::string CaptureBuffer::contents() const {
    std::lock_guard lock(lock_);
    return bytes_;
}

std::string CaptureBuffer::take() {
    std::lock_guard lock(lock_);
    return std::exchange(bytes_, {});
}

std::shared_ptr<CaptureBuffer> current_capture() {
    const std::shared_ptr<CaptureBuffer>* buffer = attached();
    return buffer != nullptr ? *buffer : nullptr;
}

CaptureScope::CaptureScope(std::shared_ptr<CaptureBuffer> buffer) : buffer_(std::move(buffer)), previous_(attached()) {
    attach(buffer_ ? &buffer_ : nullptr);
}

CaptureScope::~CaptureScope() { attach(previous_); }

void install_stream_capture() {
    static const bool installed = [] {
        on_fork_child(detach_in_forked_child);
        route_print_functions(
            {.write = route_write, .flush = route_flush, .writer = current_writer, .states = current_stream_states});
        // Whatever a suite writes after its run still has to leave the line buffer.
        std::atexit(flush_console_at_exit);
        return true;
    }();
    (void)installed;
}

void pass_capture_to_new_threads() {
    passing_capture.store(true);
    on_every_thread_start(hand_over_capture);
}

std::uint64_t thread_case() { return current_case; }

void send_uncaptured_to(UncapturedSink sink) { uncaptured_sink.store(sink); }

std::string_view captured_so_far_unlocked() {
    const std::shared_ptr<CaptureBuffer>* buffer = attached();
    return buffer != nullptr && *buffer ? (*buffer)->unlocked_view() : std::string_view();
}

ThreadCaseScope::ThreadCaseScope(std::uint64_t which) : previous_(current_case) { current_case = which; }

ThreadCaseScope::~ThreadCaseScope() { current_case = previous_; }

void pass_case_to_new_threads(void (*on_start)()) {
    case_thread_start.store(on_start);
    passing_case.store(true);
    on_every_thread_start(hand_over_capture);
}

FatalFailureHook::FatalFailureHook(bool active) : active_(active) {
    if (active_) previous_terminate_handler = std::set_terminate(dump_capture_and_terminate);
}

FatalFailureHook::~FatalFailureHook() {
    if (active_) std::set_terminate(previous_terminate_handler);
}

}  // namespace runner::capture
