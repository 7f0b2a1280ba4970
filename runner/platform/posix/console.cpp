#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include <cerrno>

#include "runner/platform/console.hpp"
#include "runner/platform/posix/console_copies.hpp"

namespace runner::platform {
namespace {

IoStatus write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Err{IoError::last_os_error()};
        }
        if (written == 0) return Err{IoError::custom(IoErrorKind::Other, "failed to write whole buffer")};
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::atomic<int> kept_output{STDOUT_FILENO};
std::atomic<int> kept_error{STDERR_FILENO};

// A copy above the standard descriptors, not handed to child processes; the
// descriptor itself when no copy can be made.
int kept_copy(int fd) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    return copy >= 0 ? copy : fd;
}

// A child forked without exec writes to its own descriptors: the copies are
// the runner's, and would keep whoever reads the run's output waiting for a
// child that lingers after closing its standard output.
void drop_copies_in_child() {
    for (auto* kept : {&kept_output, &kept_error}) {
        const int fd = kept->load();
        if (fd > STDERR_FILENO) ::close(fd);
    }
    kept_output.store(STDOUT_FILENO);
    kept_error.store(STDERR_FILENO);
}

}  // namespace

void keep_standard_outputs() {
    static const bool kept = [] {
        kept_output.store(kept_copy(STDOUT_FILENO));
        kept_error.store(kept_copy(STDERR_FILENO));
        ::pthread_atfork(nullptr, nullptr, drop_copies_in_child);
        return true;
    }();
    (void)kept;
}

IoStatus write_stdout(std::string_view bytes) { return write_all(kept_output.load(), bytes); }
IoStatus write_stderr(std::string_view bytes) { return write_all(kept_error.load(), bytes); }

bool stdout_is_terminal() { return ::isatty(kept_output.load()) == 1; }

namespace {

pid_t handling_process = 0;

// Writes to a closed pipe then fail with EPIPE. A handler rather than an
// ignored disposition: an ignored signal stays ignored across exec, and the
// processes that cases start must meet a closed pipe as they would from a
// shell. A process forked without exec gets the default effect.
void on_broken_pipe(int signal_number) {
    if (::getpid() == handling_process) return;
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

}  // namespace

void ignore_broken_pipe_signal() {
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) != 0) return;
    // Ignored from the start: then so it stays, for this process and the ones it starts.
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) return;
    handling_process = ::getpid();
    struct sigaction action {};
    action.sa_handler = on_broken_pipe;
    action.sa_flags = SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

// Terminals here take colours as escape sequences in the output stream.
bool console_has_text_attributes() { return false; }

std::optional<std::uint16_t> stdout_console_attribute() { return std::nullopt; }

void set_stdout_console_attribute(std::uint16_t /*attribute*/) {}

namespace posix {

void keep_standard_outputs_in_worker() {
    kept_output.store(kept_copy(STDOUT_FILENO));
    kept_error.store(kept_copy(STDERR_FILENO));
    // A case's write to a pipe whose reader is gone fails with EPIPE there
    // too, rather than ending the worker by SIGPIPE.
    if (handling_process != 0) handling_process = ::getpid();
}

}  // namespace posix

}  // namespace runner::platform
