#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string_view>
#include <thread>

#include "runner/platform/abandonment.hpp"
#include "runner/platform/posix/child_signal.hpp"
#include "runner/platform/posix/environment_lock.hpp"
#include "runner/platform/posix/runner_descriptors.hpp"
#include "runner/platform/process.hpp"

extern char** environ;

namespace runner::platform {

struct Child::State {
    pid_t pid = -1;  // also the id of its process group
    // Set once the child has ended. It stays unreaped until the Child ends, so
    // that its process id, and with it the group id, cannot be reused while
    // an abandonment may still end the group.
    bool exited = false;
    // Set once end_group() has ended the group; `reaped` when it collected the child itself.
    bool group_ended = false;
    bool reaped = false;
    int stdin_fd = -1;
    int stdout_fd = -1;
    int stderr_fd = -1;
    AbandonUndo end_group;
};

namespace {

void close_fd(int& fd) {
    if (fd >= 0) posix::close_runner_descriptor(fd);
    fd = -1;
}

// Both ends of a pipe, closed on destruction unless released.
struct Pipe {
    int read_end = -1;
    int write_end = -1;
    ~Pipe() {
        close_fd(read_end);
        close_fd(write_end);
    }
};

// A pipe end must not be one of the child's standard descriptors (possible
// when this process runs with one of them closed): dup2 of a descriptor onto
// itself would keep its close-on-exec flag and lose it in the child. Nor may a
// child that another thread starts at the same moment inherit one, or our
// reads would never see end of input: the ends are close-on-exec, and closed
// in children forked without exec.
Result<void, IoError> open_pipe(Pipe& pipe) {
    int fds[2];
    if (posix::open_runner_pipe(fds) != 0) return Err{IoError::last_os_error()};
    pipe.read_end = fds[0];
    pipe.write_end = fds[1];
    return {};
}

std::string_view variable_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The command's additions as "name=value" entries, in order, each name only
// with its last value.
std::vector<std::string> added_entries(const Command& command) {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < command.environment.size(); ++i) {
        const auto& [name, value] = command.environment[i];
        bool replaced_later = false;
        for (std::size_t j = i + 1; j < command.environment.size(); ++j)
            if (command.environment[j].first == name) replaced_later = true;
        if (!replaced_later) entries.push_back(name + "=" + value);
    }
    return entries;
}

// The parent's environment with the command's additions (`added`, from
// added_entries) applied, ended by a null pointer. The inherited entries are
// handed on where they are rather than copied: the block lives only until the
// child has started, and the caller keeps the environment unchanged until then.
std::vector<char*> child_environment(const Command& command, std::vector<std::string>& added) {
    std::vector<char*> entries;
    auto is_overridden = [&](std::string_view name) {
        for (const auto& [added_name, value] : command.environment)
            if (added_name == name) return true;
        for (const auto& removed : command.removed)
            if (removed == name) return true;
        return false;
    };
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (!is_overridden(variable_name(*entry))) entries.push_back(*entry);
    for (std::string& entry : added) entries.push_back(entry.data());
    entries.push_back(nullptr);
    return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Ends every process of the child's group (its own children included) and
// collects them. Orphans of the group would be adopted by init, out of reach;
// as their reaper this process can wait until the group is really gone, so
// that none of them still writes into a home about to be removed. Bounded, in
// case a member cannot be ended. Returns whether the group's leader was
// among the members collected here.
bool end_process_group(pid_t group) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool leader_reaped = false;
    while (::kill(-group, SIGKILL) == 0) {
        for (pid_t reaped; (reaped = ::waitpid(-group, nullptr, WNOHANG)) > 0;)
            if (reaped == group) leader_reaped = true;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return leader_reaped;
}

void reap(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Returns an errno value, 0 on success.
    int prepare(const Pipe& input, const Pipe& output, const Pipe& error, const std::filesystem::path& directory) {
        if (int e = ::posix_spawn_file_actions_adddup2(&actions_, input.read_end, STDIN_FILENO)) return e;
        if (int e = ::posix_spawn_file_actions_adddup2(&actions_, output.write_end, STDOUT_FILENO)) return e;
        if (int e = ::posix_spawn_file_actions_adddup2(&actions_, error.write_end, STDERR_FILENO)) return e;
        // Descriptors that someone opened without close-on-exec stay with us too.
        if (int e = ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1)) return e;
        if (!directory.empty())
            if (int e = ::posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str())) return e;

        // A process group of its own, so that ending it ends its children too,
        // and a terminal's interrupt reaches the runner alone, which then ends
        // the group itself.
        if (int e = ::posix_spawnattr_setpgroup(&attributes_, 0)) return e;

        // Ignored dispositions and the signal mask survive exec; the tool must
        // start as it would from a shell.
        sigset_t all;
        sigset_t none;
        ::sigfillset(&all);
        ::sigemptyset(&none);
        if (int e = ::posix_spawnattr_setsigdefault(&attributes_, &all)) return e;
        if (int e = ::posix_spawnattr_setsigmask(&attributes_, &none)) return e;
        return ::posix_spawnattr_setflags(&attributes_,
                                          POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    }

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

}  // namespace

Result<Child, IoError> Child::spawn(const Command& command) {
    Pipe input;
    Pipe output;
    Pipe error;
    for (Pipe* pipe : {&input, &output, &error})
        if (auto opened = open_pipe(*pipe); !opened) return Err{opened.error()};

    // The child changes its folder before it starts the program: a relative
    // path to the program is made absolute first, so that it means what it
    // means here.
    std::filesystem::path program = command.program;
    if (!command.working_directory.empty() && program.is_relative() && program.has_parent_path()) {
        std::error_code ignored;
        if (std::filesystem::path absolute = std::filesystem::absolute(program, ignored); !absolute.empty())
            program = std::move(absolute);
    }

    SpawnSetup setup;
    if (int e = setup.prepare(input, output, error, command.working_directory)) return Err{IoError::from_os(e)};

    std::vector<std::string> argument_texts;
    argument_texts.push_back(command.program.native());
    argument_texts.insert(argument_texts.end(), command.arguments.begin(), command.arguments.end());
    std::vector<std::string> added = added_entries(command);
    std::vector<char*> argv = pointers_to(argument_texts);
    // Exit statuses stay to be collected whatever the cases do with SIGCHLD.
    posix::keep_children_waitable();
    // The inherited entries are read, and the program searched for on PATH,
    // while no case changes the environment.
    std::shared_lock environment_unchanged(posix::environment_lock());
    std::vector<char*> envp = child_environment(command, added);

    auto state = std::make_unique<State>();
    // Started and registered in one step: an abandoned run ends every group it knows.
    int spawned = abandon_safe([&] {
        int e =
            ::posix_spawnp(&state->pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(), envp.data());
        if (e != 0) return e;
        try {
            state->end_group =
                AbandonUndo([group = state->pid] { end_process_group(group); }, Leftover::process_group(state->pid));
        } catch (...) {
            // A group nobody would end: ended at once, and the start fails.
            if (!end_process_group(state->pid)) reap(state->pid);
            throw;
        }
        return e;
    });
    environment_unchanged.unlock();
    if (spawned != 0) return Err{IoError::from_os(spawned)};

    state->stdin_fd = std::exchange(input.write_end, -1);
    state->stdout_fd = std::exchange(output.read_end, -1);
    state->stderr_fd = std::exchange(error.read_end, -1);
    return Child(std::move(state));
}

Child::Child(std::unique_ptr<State> state) : state_(std::move(state)) {}
Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;

Child::~Child() {
    if (!state_) return;
    close_fd(state_->stdin_fd);
    close_fd(state_->stdout_fd);
    close_fd(state_->stderr_fd);
    if (state_->pid <= 0 || state_->reaped) return;
    abandon_safe([&] {
        if (!state_->exited) ::kill(-state_->pid, SIGKILL);
        // Dropped before the child is collected, after which its id, and
        // with it the group's, may be given to another process.
        state_->end_group.reset();
        reap(state_->pid);
    });
}

void Child::end_group() {
    if (state_->pid <= 0 || state_->group_ended) return;
    abandon_safe([&] {
        // Inside one step with the collection: an abandonment cannot end a
        // group id that has just become free.
        state_->reaped = end_process_group(state_->pid);
        state_->end_group.reset();
        state_->group_ended = true;
        state_->exited = true;
    });
}

void Child::close_stdin() { close_fd(state_->stdin_fd); }

namespace {

// Keeps SIGPIPE from this thread while it feeds a child's input: a write to a
// pipe whose reader has gone then only fails with EPIPE. A SIGPIPE that such a
// write raises is taken back before the thread's signal mask is restored.
class BrokenPipeGuard {
public:
    BrokenPipeGuard() {
        sigset_t broken_pipe;
        ::sigemptyset(&broken_pipe);
        ::sigaddset(&broken_pipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &broken_pipe, &previous_mask_);
        sigset_t pending;
        ::sigpending(&pending);
        was_pending_ = ::sigismember(&pending, SIGPIPE) == 1;
    }
    ~BrokenPipeGuard() { ::pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr); }
    BrokenPipeGuard(const BrokenPipeGuard&) = delete;
    BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

    // After a write failed with EPIPE: drops the signal it raised.
    void take_back() {
        if (was_pending_) return;
        sigset_t broken_pipe;
        ::sigemptyset(&broken_pipe);
        ::sigaddset(&broken_pipe, SIGPIPE);
        const timespec no_wait{};
        while (::sigtimedwait(&broken_pipe, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }

private:
    sigset_t previous_mask_;
    bool was_pending_ = false;
};

// Makes room for `more` bytes in `bytes`, which may hold `limit` and one byte
// more: growing as a vector grows would reserve up to twice the limit, and
// hold the old block beside the new one while it moves.
void grow_within(Bytes& bytes, std::size_t more, std::uint64_t limit) {
    if (bytes.size() + more <= bytes.capacity() || limit >= std::numeric_limits<std::size_t>::max()) return;
    const std::size_t most = static_cast<std::size_t>(limit) + 1;
    const std::size_t grown = std::max(bytes.capacity() * 2, bytes.size() + more);
    // A doubling that reaches the limit goes to its end at once: one more
    // byte must not move the whole block again.
    bytes.reserve(grown >= limit ? most : grown);
}

// Milliseconds from now until `deadline`, rounded up, for poll; -1 when there is none.
int poll_timeout(std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (!deadline) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1 << 30));
}

}  // namespace

// Drains both outputs; while `input` is given, also feeds it to the child's
// standard input and closes that when it is all written, refused, or no
// output is left to read. Stops early, ending the group, when `deadline` passes.
static ChildExchange drain(Child& child, Child::State& state, std::optional<std::string_view> input,
                           std::optional<std::chrono::steady_clock::time_point> deadline,
                           std::optional<std::uint64_t> output_limit) {
    // One stream being drained: its descriptor (negative once it has ended),
    // what it gave so far, and the error that ended it, if one did.
    struct Stream {
        int& fd;
        Bytes bytes;
        std::optional<IoError> error;
    };
    Stream streams[] = {{state.stdout_fd, {}, std::nullopt}, {state.stderr_fd, {}, std::nullopt}};

    std::optional<BrokenPipeGuard> broken_pipe;
    std::string_view unwritten;
    if (input) {
        unwritten = *input;
        if (unwritten.empty() || state.stdin_fd < 0) {
            close_fd(state.stdin_fd);
        } else {
            // Written only as far as the pipe takes it, so that the outputs keep being read.
            int flags = ::fcntl(state.stdin_fd, F_GETFL);
            if (flags < 0 || ::fcntl(state.stdin_fd, F_SETFL, flags | O_NONBLOCK) != 0) close_fd(state.stdin_fd);
            if (state.stdin_fd >= 0) broken_pipe.emplace();
        }
    }
    const bool feeding = input.has_value();
    // Descendants that lose their parent come to this process rather than to
    // init, which may never collect them: ending the group at the deadline
    // can then wait until every member is really gone.
    if (deadline) ::prctl(PR_SET_CHILD_SUBREAPER, 1);

    // On the heap and uninitialised: cases may run on small stacks, and most
    // children write far less than one chunk.
    constexpr std::size_t chunk = 65536;
    std::unique_ptr<std::uint8_t[]> buffer;

    auto end_stream = [](Stream& stream, std::optional<IoError> error) {
        close_fd(stream.fd);
        stream.error = std::move(error);
    };
    bool timed_out = false;
    std::optional<int> over_limit;
    for (;;) {
        pollfd polled[3];
        Stream* polled_stream[3];
        nfds_t count = 0;
        for (Stream& stream : streams) {
            if (stream.fd < 0) continue;
            polled[count] = pollfd{.fd = stream.fd, .events = POLLIN, .revents = 0};
            polled_stream[count++] = &stream;
        }
        // With nothing left to read, the child is not waited for to take the rest of its input.
        if (count == 0) {
            if (feeding) close_fd(state.stdin_fd);
            break;
        }
        if (feeding && state.stdin_fd >= 0) {
            polled[count] = pollfd{.fd = state.stdin_fd, .events = POLLOUT, .revents = 0};
            polled_stream[count++] = nullptr;
        }
        if (::poll(polled, count, poll_timeout(deadline)) < 0) {
            if (errno == EINTR) continue;
            IoError error = IoError::last_os_error();
            for (Stream& stream : streams)
                if (stream.fd >= 0) end_stream(stream, error);
            if (feeding) close_fd(state.stdin_fd);
            break;
        }
        // Checked whether or not the poll timed out: a child that writes
        // without pause always has output ready.
        if (deadline && std::chrono::steady_clock::now() >= *deadline) {
            // A descendant may hold the outputs open for ever: the group is
            // ended first, then reading stops.
            child.end_group();
            for (Stream& stream : streams) close_fd(stream.fd);
            close_fd(state.stdin_fd);
            timed_out = true;
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (polled[i].revents == 0) continue;
            if (polled_stream[i] == nullptr) {  // the input
                ssize_t written = ::write(state.stdin_fd, unwritten.data(), std::min(unwritten.size(), chunk));
                if (written > 0) {
                    unwritten.remove_prefix(static_cast<std::size_t>(written));
                    if (unwritten.empty()) close_fd(state.stdin_fd);
                } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
                    // The child will not read the rest.
                    if (errno == EPIPE) broken_pipe->take_back();
                    close_fd(state.stdin_fd);
                }
                continue;
            }
            Stream& stream = *polled_stream[i];
            if (!buffer) buffer = std::make_unique_for_overwrite<std::uint8_t[]>(chunk);
            // Never more than one byte past the limit is held: that byte
            // tells an output that reached the limit from one that passed it.
            std::size_t wanted = chunk;
            if (output_limit) {
                const std::uint64_t room = *output_limit - stream.bytes.size();
                if (room < chunk) wanted = static_cast<std::size_t>(room) + 1;
            }
            ssize_t got = ::read(stream.fd, buffer.get(), wanted);
            if (got > 0) {
                if (output_limit) grow_within(stream.bytes, static_cast<std::size_t>(got), *output_limit);
                stream.bytes.insert(stream.bytes.end(), buffer.get(), buffer.get() + got);
            } else if (got == 0)
                end_stream(stream, std::nullopt);
            else if (errno != EINTR)
                end_stream(stream, IoError::last_os_error());
            if (output_limit && stream.bytes.size() > *output_limit && !over_limit)
                over_limit = &stream == &streams[0] ? 1 : 2;
        }
        if (over_limit) {
            // As at the deadline: a descendant may hold the outputs open.
            child.end_group();
            for (Stream& stream : streams) close_fd(stream.fd);
            close_fd(state.stdin_fd);
            break;
        }
    }

    auto result_of = [](Stream& stream) -> Result<Bytes, IoError> {
        if (stream.error) return Err{std::move(*stream.error)};
        return std::move(stream.bytes);
    };
    return ChildExchange{
        .output = ChildOutput{.stdout_bytes = result_of(streams[0]), .stderr_bytes = result_of(streams[1])},
        .timed_out = timed_out,
        .over_limit = over_limit};
}

ChildOutput Child::read_outputs() { return drain(*this, *state_, std::nullopt, std::nullopt, std::nullopt).output; }

ChildExchange Child::exchange(std::string_view input, std::optional<std::chrono::steady_clock::time_point> deadline,
                              std::optional<std::uint64_t> output_limit) {
    return drain(*this, *state_, input, deadline, output_limit);
}

namespace {

// The status of an ended child, from the information waitid gave.
ExitStatus status_of(const siginfo_t& info) {
    ExitStatus result;
    if (info.si_code == CLD_EXITED)
        result.code = info.si_status;
    else
        result.signal = info.si_status;
    return result;
}

}  // namespace

Result<std::optional<ExitStatus>, IoError> Child::wait_until(std::chrono::steady_clock::time_point deadline) {
    // Both refused as wait() refuses them.
    if (state_->group_ended || state_->exited) return Err{wait().error()};
    // Without a descriptor to wait on, the child is looked at now and then,
    // more rarely the longer it runs.
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED | WNOWAIT | WNOHANG) != 0) {
            if (errno == EINTR) continue;
            return Err{IoError::last_os_error()};
        }
        // si_pid stays 0 while the child runs.
        if (info.si_pid != 0) {
            state_->exited = true;
            return std::optional<ExitStatus>(status_of(info));
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return std::optional<ExitStatus>();
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
}

Result<ExitStatus, IoError> Child::wait() {
    if (state_->group_ended)
        return Err{IoError::custom(IoErrorKind::InvalidInput, "the child's group was ended before it was waited for")};
    if (state_->exited) return Err{IoError::custom(IoErrorKind::InvalidInput, "the child was already waited for")};
    // Waits without reaping; the destructor reaps (see State::exited).
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) return Err{IoError::last_os_error()};
    }
    state_->exited = true;
    return status_of(info);
}

}  // namespace runner::platform
