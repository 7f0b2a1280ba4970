#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/platform/io_error.hpp"
#include "runner/vocabulary/bytes.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::platform {

// What to start: a program, its arguments, the variables added to the
// starting process's own environment, and where it starts.
struct Command {
    // A path, or a bare name that is searched on the search path like a shell does.
    std::filesystem::path program;
    std::vector<std::string> arguments;
    // Applied in order on top of the parent's environment: a later entry
    // replaces an earlier one, or an inherited variable, of the same name.
    std::vector<std::pair<std::string, std::string>> environment;
    // Inherited variables the child starts without (an addition of the same
    // name still applies). Tests use it to start from a known environment.
    std::vector<std::string> removed = {};
    // The child's working directory; empty means this process's own. A
    // relative program path with a folder part is still taken from this
    // process's working directory, not from the child's.
    std::filesystem::path working_directory = {};

    Command& arg(std::string argument) {
        arguments.push_back(std::move(argument));
        return *this;
    }
    Command& env(std::string name, std::string value) {
        environment.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    Command& env_remove(std::string name) {
        removed.push_back(std::move(name));
        return *this;
    }
    Command& in_directory(std::filesystem::path directory) {
        working_directory = std::move(directory);
        return *this;
    }
};

// How a child process ended: with an exit code, or killed by a signal.
struct ExitStatus {
    std::optional<int> code;    // set when the process exited by itself; on Windows always, the
                                // 32-bit exit value read as signed
    std::optional<int> signal;  // set when a signal ended it
};

// What a child wrote to its standard output and to its standard error, each
// read to its end; or, for a stream whose reading failed, the error (the bytes
// read before it are dropped).
struct ChildOutput {
    Result<Bytes, IoError> stdout_bytes;
    Result<Bytes, IoError> stderr_bytes;
};

// What Child::exchange gave back.
struct ChildExchange {
    ChildOutput output;
    // Whether the deadline passed before both outputs ended: the child's
    // group was then ended (see Child::end_group) and reading stopped, the
    // bytes read until then kept.
    bool timed_out = false;
    // The output (1 for standard output, 2 for standard error) that passed
    // the output limit first: the child's group was then ended and reading
    // stopped, with no more than the limit and one byte kept of that output.
    std::optional<int> over_limit = std::nullopt;
};

// A started child process whose standard input, output and error are pipes
// to this process. A Child is used from one thread at a time.
// The child leads a process group of its own (on Windows: a job object that
// its descendants join). Destroying a Child that was not waited for kills
// that group and reaps the child, so that a child never outlives its owner
// unnoticed; while a Child lives, an abandoned run ends its group (see
// abandonment.hpp). On Windows the job also ends when this process ends in
// any way, the processes a child that was waited for left in it are ended
// with the run (end_adopted_orphans), and a child starts with the error mode
// that ends a crashing process at once, without a dialog or a debugger.
class Child {
public:
    // Starts `command` in its working directory. A working directory that
    // does not exist is a start error. The child starts
    // with every signal at its default disposition and none blocked, whatever
    // this process ignores or blocks (a program run under a shell that ignores SIGPIPE), and it
    // inherits no descriptor besides its three pipes. On Windows the child
    // gets an explicit environment block and inherits only the three pipe
    // handles; a bare program name without an extension is searched for in
    // PATH, trying each extension of PATHEXT in turn. Environment values that
    // are not UTF-8 reach a Windows child with each stray byte as an unpaired
    // surrogate, so that the child sees a value that is not Unicode either.
    static Result<Child, IoError> spawn(const Command& command);

    Child(Child&&) noexcept;
    Child& operator=(Child&&) noexcept;
    ~Child();

    // Closes this end of the child's standard input: the child reads end of input.
    void close_stdin();

    // Reads standard output and standard error until both have ended, taking
    // bytes from whichever has some, so that a child filling one pipe while
    // the other stays silent never blocks. A failed read ends its own stream
    // only. Calling it again gives empty outputs.
    ChildOutput read_outputs();

    // Writes `input` to the child's standard input, then closes it, while
    // reading standard output and standard error as read_outputs does, so
    // that a child that writes much before it reads, or reads much before it
    // writes, never blocks either side. Input that the child does not take
    // (it closed its standard input, or ended) is dropped without a signal to
    // this process; so is what is left once both outputs have ended. When
    // `deadline` passes first, or an output grows past `output_limit` bytes,
    // the child's group is ended and reading stops.
    ChildExchange exchange(std::string_view input,
                           std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt,
                           std::optional<std::uint64_t> output_limit = std::nullopt);

    // Ends the child's whole group now and collects its members, so that none
    // is left once this returns (waiting a bounded time for one that does not
    // end). The child's exit status is then lost: wait() gives an error.
    void end_group();

    // Waits, without a time limit, for the child to end.
    Result<ExitStatus, IoError> wait();

    // Waits for the child to end until `deadline`; nothing when the deadline
    // passes first (the child still runs, and may be waited for again).
    Result<std::optional<ExitStatus>, IoError> wait_until(std::chrono::steady_clock::time_point deadline);

    struct State;

private:
    explicit Child(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace runner::platform
