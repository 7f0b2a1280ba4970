#include "runner/engine/failure_text.hpp"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/engine/capture.hpp"
#include "runner/platform/backtrace.hpp"
#include "runner/platform/environment.hpp"
#include "runner/platform/ordered_console.hpp"
#include "runner/platform/thread.hpp"

namespace runner::engine {
namespace {

enum class BacktraceStyle { Off, Short, Full };

// Read once per process.
BacktraceStyle backtrace_style() {
    static const BacktraceStyle style = [] {
        std::optional<std::string> value = platform::env_text("TEST_BACKTRACE");
        if (!value || *value == "0") return BacktraceStyle::Off;
        if (*value == "full") return BacktraceStyle::Full;
        return BacktraceStyle::Short;
    }();
    return style;
}

std::atomic<bool> first_failure_seen{false};

std::string backtrace_text(BacktraceStyle style) {
    std::vector<std::string> frames = platform::stack_frames(64);
    std::string text = "stack backtrace:\n";
    // The short form leaves out the frames of the failure machinery itself.
    std::size_t first = style == BacktraceStyle::Short ? 3 : 0;
    for (std::size_t i = first; i < frames.size(); ++i)
        text += "  " + std::to_string(i - first) + ": " + frames[i] + "\n";
    if (style == BacktraceStyle::Short)
        text += "note: Some details are omitted, run with `TEST_BACKTRACE=full` for a verbose backtrace.\n";
    return text;
}

// The header and message are written with one write when they fit in 512
// bytes, so that failure texts of concurrent threads on standard error do not
// interleave inside a line.
void emit(const std::shared_ptr<CaptureBuffer>& buffer, std::string_view text) {
    if (buffer) {
        buffer->append(text);
    } else {
        (void)platform::console_write_err(text);
    }
}

}  // namespace

std::string location_text(std::string_view file, unsigned long long line, unsigned long long column) {
    return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column);
}

std::string check_location_text(const std::source_location& where) {
    return location_text(std::filesystem::path(where.file_name()).make_preferred().string(), where.line(),
                         where.column());
}

void write_failure_text(std::string_view message, std::string_view location) {
    const std::shared_ptr<CaptureBuffer> buffer = current_capture();
    std::string head = "\nthread '" + platform::current_thread_name() + "' (" +
                       std::to_string(platform::current_thread_id()) + ") panicked at " + std::string(location) +
                       ":\n";
    if (head.size() + message.size() + 1 <= 512) {
        emit(buffer, head + std::string(message) + "\n");
    } else {
        emit(buffer, head);
        emit(buffer, message);
        emit(buffer, "\n");
    }

    BacktraceStyle style = backtrace_style();
    if (style == BacktraceStyle::Off) {
        if (!first_failure_seen.exchange(true))
            emit(buffer, "note: run with `TEST_BACKTRACE=1` environment variable to display a backtrace\n");
    } else {
        emit(buffer, backtrace_text(style));
    }
}

}  // namespace runner::engine
