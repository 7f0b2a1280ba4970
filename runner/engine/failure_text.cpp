/*
 * Composes the text of a failure and writes it to one destination. write_failure_text takes the
 * calling thread's capture buffer once, then sends the header, the message and a closing note or
 * backtrace through emit, which falls back to standard error when there is no buffer. Two pieces
 * of state are shared by the whole process: the cached backtrace style and the flag that limits
 * the note to one appearance.
 */
#include "runner/engine/failure_text.hpp"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/capture/capture.hpp"
#include "runner/capture/ordered_console.hpp"
#include "runner/engine/backtrace_text.hpp"
#include "runner/platform/backtrace.hpp"
#include "runner/platform/environment.hpp"
#include "runner/platform/path_text.hpp"
#include "runner/platform/thread.hpp"

namespace runner::engine {
namespace {

// Read once per process; nothing when no backtrace is wanted.
std::optional<BacktraceStyle> backtrace_style() {
    // Unset or "0" gives no style and "full" the full one; other values, such as "1", give the
    // short one. Later changes to the variable have no effect.
    static const std::optional<BacktraceStyle> style = []() -> std::optional<BacktraceStyle> {
        std::optional<std::string> value = platform::env_text("TEST_BACKTRACE");
        if (!value || *value == "0") return std::nullopt;
        if (*value == "full") return BacktraceStyle::Full;
        return BacktraceStyle::Short;
    }();
    return style;
}

std::atomic<bool> first_failure_seen{false};

// The header and message are written with one write when they fit in 512
// bytes, so that failure texts of concurrent threads on standard error do not
// interleave inside a line.
void emit(const std::shared_ptr<capture::CaptureBuffer>& buffer, std::string_view text) {
    if (buffer) {
        buffer->append(text);
    } else {
        (void)capture::console_write_err(text);
    }
}

}  // namespace

std::string location_text(std::string_view file, unsigned long long line, unsigned long long column) {
    return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column);
}

std::string check_location_text(const SourceLocation& where) {
    return location_text(platform::path_to_utf8(platform::path_from_utf8(where.file_name()).make_preferred()),
                         where.line(), where.column());
}

void write_failure_text(std::string_view message, std::string_view location) {
    const std::shared_ptr<capture::CaptureBuffer> buffer = capture::current_capture();
    std::string head = "\nthread '" + platform::current_thread_name() + "' (" +
                       std::to_string(platform::current_thread_id()) + ") panicked at " + std::string(location) + ":\n";
    // The added 1 is the final line feed: after a 100-byte head, a 411-byte message still goes out
    // in one write, a 412-byte one in three.
    if (head.size() + message.size() + 1 <= 512) {
        emit(buffer, head + std::string(message) + "\n");
    } else {
        emit(buffer, head);
        emit(buffer, message);
        emit(buffer, "\n");
    }

    std::optional<BacktraceStyle> style = backtrace_style();
    if (!style) {
        // exchange hands false to a single caller, so concurrent failures cannot both print the
        // note.
        if (!first_failure_seen.exchange(true))
            emit(buffer, "note: run with `TEST_BACKTRACE=1` environment variable to display a backtrace\n");
    } else {
        emit(buffer, backtrace_text(platform::stack_frames(64), *style, location));
    }
}

}  // namespace runner::engine
