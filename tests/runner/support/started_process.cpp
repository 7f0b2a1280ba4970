/*
 * Starts a program in a process group of its own with its standard output and error on pipes, and
 * collects what it writes through non-blocking reads. The constructor fills pid_ and both read
 * ends; drain then moves waiting bytes into out_ and err_, and a descriptor of -1 marks a stream
 * as finished. wait_for reaps the child and sets ended_, which tells the destructor to leave the
 * group alone. The free functions at the end poll in the same way for processes known just by
 * their number.
 */
#include "tests/runner/support/started_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace runner::test_support {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto poll_interval = std::chrono::milliseconds(5);

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Reads what is there without waiting; false at end of input or on an error.
bool read_available(int fd, std::string& into) {
    char chunk[4096];
    for (;;) {
        ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count > 0) {
            into.append(chunk, static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        // EAGAIN means the pipe is empty for now while a writer still holds it; a count of 0 means
        // the last writer is gone.
        return count < 0 && errno == EAGAIN;
    }
}

// The result points into texts, which must outlive it unchanged. The null entry marks the end of
// the list for posix_spawn.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Ignored signals survive exec, so a shell that ignores them starts the program.
std::vector<std::string> command_line(const std::string& program, const StartOptions& options) {
    std::vector<std::string> words;
    if (!options.ignored_signals.empty()) {
        // For signals 2 and 15 the script is: trap '' 2 15; exec "$0" "$@". The shell takes the
        // first word after the script, the program, as $0, and exec keeps the pid.
        std::string script = "trap ''";
        for (int signal_number : options.ignored_signals) script += " " + std::to_string(signal_number);
        script += "; exec \"$0\" \"$@\"";
        words = {"/bin/sh", "-c", script};
    }
    words.push_back(program);
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    return words;
}

}  // namespace

std::string describe(const Ending& ending) {
    if (ending.signal) return "ended by signal " + std::to_string(*ending.signal);
    if (ending.exit_code) return "exited with status " + std::to_string(*ending.exit_code);
    return "ended somehow";
}

StartedProcess::StartedProcess(const std::string& program, const StartOptions& options) {
    int out_pipe[2];
    int err_pipe[2];
    // The child gets its ends through dup2, which clears close-on-exec on the copy. The originals
    // close at exec and cannot hold a pipe open there.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    // Actions run in the order they are added, so these come last: a close of 1 before the dup2
    // onto it would be undone.
    for (int fd : options.closed_descriptors) ::posix_spawn_file_actions_addclose(&actions, fd);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    // A group of its own: a signal to the group reaches the suite and not this test.
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> argv_text = command_line(program, options);
    std::vector<std::string> env_text = child_environment(options.changes);
    std::vector<char*> argv = pointers_to(argv_text);
    std::vector<char*> envp = pointers_to(env_text);
    // The path is used as given, without a search in PATH. With ignored signals it is /bin/sh that
    // starts, so a missing program then shows as the shell's exit status and not as an exception.
    int spawned = ::posix_spawn(&pid_, argv_text.front().c_str(), &actions, &attributes, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
    if (spawned != 0) {
        close_fd(out_fd_);
        close_fd(err_fd_);
        throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(spawned));
    }
    ::fcntl(out_fd_, F_SETFL, O_NONBLOCK);
    ::fcntl(err_fd_, F_SETFL, O_NONBLOCK);
}

StartedProcess::~StartedProcess() {
    // Once ended_ is set the child has been reaped and its pid may be in use again, so no signal
    // may go to it.
    if (!ended_ && pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    close_fd(out_fd_);
    close_fd(err_fd_);
}

std::string StartedProcess::read_first_line_and_stop_reading(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (out_.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd wanted{out_fd_, POLLIN, 0};
        ::poll(&wanted, 1, static_cast<int>(poll_interval.count()));
        if (!read_available(out_fd_, out_)) break;
    }
    close_fd(out_fd_);
    // Without a line feed find gives npos, and npos + 1 wraps to 0: a partial line is returned as
    // empty, though out_ keeps it.
    return out_.substr(0, out_.find('\n') + 1);
}

void StartedProcess::drain() {
    for (int* fd : {&out_fd_, &err_fd_}) {
        if (*fd < 0) continue;
        if (!read_available(*fd, fd == &out_fd_ ? out_ : err_)) close_fd(*fd);
    }
}

std::optional<Ending> StartedProcess::wait_for(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        // Emptying the pipes on each turn lets a child that writes more than a pipe holds go on
        // and end.
        drain();
        int status = 0;
        pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            ended_ = true;
            // Picks up what was written between the drain above and the exit.
            drain();
            Ending ending;
            if (WIFEXITED(status)) ending.exit_code = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
            return ending;
        }
        if (Clock::now() >= deadline) {
            ::kill(-pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
            ended_ = true;
            return std::nullopt;
        }
        std::this_thread::sleep_for(poll_interval);
    }
}

bool StartedProcess::output_ends(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        drain();
        if (out_fd_ < 0 && err_fd_ < 0) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

void adopt_orphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

bool process_ends(int pid, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        (void)::waitpid(pid, nullptr, WNOHANG);
        // Signal 0 just tests for existence. A zombie still exists, so the waitpid has to come
        // first; its failure for a process that is not a child is ignored.
        if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(poll_interval);
    }
    ::kill(pid, SIGKILL);
    (void)::waitpid(pid, nullptr, WNOHANG);
    return false;
}

bool process_group_ends(int group, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        // A negative number addresses the whole group. Ended children are reaped first, as their
        // zombies would still count as members for the kill below.
        while (::waitpid(-group, nullptr, WNOHANG) > 0) {
        }
        if (::kill(-group, 0) != 0 && errno == ESRCH) return true;
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(poll_interval);
    }
    ::kill(-group, SIGKILL);
    while (::waitpid(-group, nullptr, WNOHANG) > 0) {
    }
    return false;
}

}  // namespace runner::test_support
