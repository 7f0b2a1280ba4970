/*
 * Sends whole buffers to standard output and error through one shared write loop and answers
 * questions about the terminal. The first error ends a write, and bytes that went out before it
 * stay written.
 */
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "runner/platform/console.hpp"

namespace runner::platform {
namespace {

IoStatus write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // A signal arrived before any byte was taken, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return Err{IoError::last_os_error()};
        }
        // Zero means no progress; without this the loop could spin forever.
        if (written == 0) return Err{IoError::custom(IoErrorKind::Other, "failed to write whole buffer")};
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

IoStatus write_stdout(std::string_view bytes) { return write_all(STDOUT_FILENO, bytes); }
IoStatus write_stderr(std::string_view bytes) { return write_all(STDERR_FILENO, bytes); }

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

// With SIGPIPE ignored, writing to a closed pipe fails with EPIPE, which write_all returns as an
// error.
void ignore_broken_pipe_signal() { ::signal(SIGPIPE, SIG_IGN); }

// Terminals here take colours as escape sequences in the output stream.
bool console_has_text_attributes() { return false; }

std::optional<std::uint16_t> stdout_console_attribute() { return std::nullopt; }

void set_stdout_console_attribute(std::uint16_t /*attribute*/) {}

}  // namespace runner::platform
