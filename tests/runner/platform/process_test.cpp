#include "runner/platform/process.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>

#include "tests/runner/support/scoped_environment.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace {

using runner::Bytes;
using runner::platform::Child;
using runner::platform::ChildOutput;
using runner::platform::Command;
using runner::platform::ExitStatus;
using runner::platform::IoErrorKind;
using runner::test_support::ScopedEnvironment;
using runner::test_support::TemporaryDirectory;

Command bash_command(std::string script) {
    return Command{.program = "bash", .arguments = {"-c", std::move(script)}, .environment = {}};
}

struct Finished {
    ExitStatus status;
    Bytes stdout_bytes;
    Bytes stderr_bytes;
};

// `command` started, with its standard input already closed.
Child started(const Command& command) {
    auto spawned = Child::spawn(command);
    if (!spawned) throw std::runtime_error("cannot start: " + debug_form(spawned.error()));
    Child child = std::move(spawned).value();
    child.close_stdin();
    return child;
}

// Runs `command` to its end with empty, closed standard input.
Finished run_to_end(const Command& command) {
    Child child = started(command);
    ChildOutput output = child.read_outputs();
    auto status = child.wait();
    if (!status || !output.stdout_bytes || !output.stderr_bytes) throw std::runtime_error("cannot finish the child");
    return Finished{status.value(), std::move(output.stdout_bytes).value(), std::move(output.stderr_bytes).value()};
}

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// More than a pipe holds (64 KiB on Linux), so that a writer blocks until it is read.
constexpr std::size_t beyond_a_pipe = 1024 * 1024;

ChildOutput outputs_of(const std::string& script) {
    Child child = started(bash_command(script));
    ChildOutput output = child.read_outputs();
    auto status = child.wait();
    if (!status || status.value().code != 0) throw std::runtime_error("bash did not end well: " + script);
    return output;
}

// `count` bytes of `letter`, written by the shell to the descriptor `to`.
std::string letters(std::size_t count, char letter, int to) {
    return "head -c " + std::to_string(count) + " /dev/zero | tr '\\0' " + letter + " >&" + std::to_string(to);
}

struct DrainRow {
    const char* why;
    std::string script;
    std::size_t stdout_count;  // of 'o'
    std::size_t stderr_count;  // of 'e'
};

void PrintTo(const DrainRow& row, std::ostream* out) { *out << row.why; }

class ReadOutputs : public ::testing::TestWithParam<DrainRow> {};

TEST_P(ReadOutputs, CollectsEachStreamWholeAndApart) {
    const DrainRow& row = GetParam();
    ChildOutput output = outputs_of(row.script);
    ASSERT_TRUE(output.stdout_bytes) << debug_form(output.stdout_bytes.error());
    ASSERT_TRUE(output.stderr_bytes) << debug_form(output.stderr_bytes.error());
    EXPECT_EQ(output.stdout_bytes.value(), Bytes(row.stdout_count, 'o'));
    EXPECT_EQ(output.stderr_bytes.value(), Bytes(row.stderr_count, 'e'));
}

INSTANTIATE_TEST_SUITE_P(
    Child, ReadOutputs,
    ::testing::Values(
        // One pipe fills while the other stays open and silent.
        DrainRow{"StderrOnly", letters(beyond_a_pipe, 'e', 2), 0, beyond_a_pipe},
        DrainRow{"StdoutOnly", letters(beyond_a_pipe, 'o', 1), beyond_a_pipe, 0},
        // One stream ends long before the other does.
        DrainRow{"StdoutClosedFirst", "exec >&-; " + letters(beyond_a_pipe, 'e', 2), 0, beyond_a_pipe},
        DrainRow{"StderrClosedFirst", "exec 2>&-; " + letters(beyond_a_pipe, 'o', 1), beyond_a_pipe, 0},
        // Each turn blocks until the reader takes from the stream it writes to.
        DrainRow{"TakingTurns",
                 "for turn in 1 2 3 4; do " + letters(100000, 'o', 1) + "; " + letters(100000, 'e', 2) + "; done",
                 400000, 400000},
        // The child's own end is not the end of its output: a process it left
        // behind still holds both pipes and writes after the child has exited.
        DrainRow{"WrittenByADescendantThatOutlivesTheChild",
                 "( sleep 0.1; " + letters(3, 'o', 1) + "; " + letters(5, 'e', 2) + " ) &", 3, 5},
        // Both fill at the same time, far beyond what a pipe holds.
        DrainRow{"BothAtOnce",
                 letters(8 * beyond_a_pipe, 'e', 2) + " & " + letters(8 * beyond_a_pipe, 'o', 1) + "; wait",
                 8 * beyond_a_pipe, 8 * beyond_a_pipe},
        DrainRow{"NothingAtAll", "true", 0, 0}),
    [](const ::testing::TestParamInfo<DrainRow>& row) { return std::string(row.param.why); });

TEST(ReadOutputsAgain, GivesEmptyOutputs) {
    Child child = started(bash_command("echo out; echo err >&2"));
    ChildOutput first = child.read_outputs();
    ChildOutput second = child.read_outputs();
    ASSERT_TRUE(child.wait());
    ASSERT_TRUE(first.stdout_bytes && first.stderr_bytes);
    EXPECT_EQ(first.stdout_bytes.value(), (Bytes{'o', 'u', 't', '\n'}));
    EXPECT_EQ(first.stderr_bytes.value(), (Bytes{'e', 'r', 'r', '\n'}));
    ASSERT_TRUE(second.stdout_bytes && second.stderr_bytes);
    EXPECT_TRUE(second.stdout_bytes.value().empty());
    EXPECT_TRUE(second.stderr_bytes.value().empty());
}

TEST(Child, KeepsBothStreamsApartAndByteExact) {
    Finished run = run_to_end(bash_command(R"(printf 'out\r\n\0x'; printf 'err\xff' >&2)"));
    EXPECT_EQ(run.stdout_bytes, (Bytes{'o', 'u', 't', '\r', '\n', 0, 'x'}));
    EXPECT_EQ(run.stderr_bytes, (Bytes{'e', 'r', 'r', 0xff}));
}

TEST(Child, SeesEmptyInputOnceItsInputIsClosed) {
    Finished run = run_to_end(bash_command("wc -c"));
    EXPECT_EQ(text_of(run.stdout_bytes), "0\n");
    EXPECT_EQ(run.status.code, 0);
}

TEST(Child, EndsWithAnExitCodeOrASignal) {
    Finished exited = run_to_end(bash_command("exit 3"));
    EXPECT_EQ(exited.status.code, 3);
    EXPECT_EQ(exited.status.signal, std::nullopt);
    Finished killed = run_to_end(bash_command("kill -KILL $$"));
    EXPECT_EQ(killed.status.code, std::nullopt);
    EXPECT_EQ(killed.status.signal, SIGKILL);
}

TEST(Child, LaterEnvironmentEntriesReplaceEarlierOnesAndInheritedOnes) {
    ScopedEnvironment inherited("PROCESS_TEST_VALUE", "inherited");
    Command command = bash_command(R"(printf '%s' "$PROCESS_TEST_VALUE"; env | grep -c '^PROCESS_TEST_VALUE=')");
    command.env("PROCESS_TEST_VALUE", "first").env("PROCESS_TEST_VALUE", "second");
    EXPECT_EQ(text_of(run_to_end(command).stdout_bytes), "second1\n");
}

TEST(Child, StartsWithoutTheRemovedVariablesUnlessAddedAgain) {
    ScopedEnvironment gone("PROCESS_TEST_GONE", "inherited");
    ScopedEnvironment back("PROCESS_TEST_BACK", "inherited");
    Command command = bash_command(R"(printf '%s|%s' "${PROCESS_TEST_GONE-unset}" "$PROCESS_TEST_BACK")");
    command.env_remove("PROCESS_TEST_GONE").env_remove("PROCESS_TEST_BACK").env("PROCESS_TEST_BACK", "added");
    EXPECT_EQ(text_of(run_to_end(command).stdout_bytes), "unset|added");
}

TEST(Child, AProgramThatCannotStartIsAnError) {
    TemporaryDirectory temp;
    const std::filesystem::path not_executable = temp.write_file("not_executable", "#!/bin/sh\n");
    struct Row {
        std::filesystem::path program;
        IoErrorKind kind;
    };
    const Row rows[] = {
        {temp.path() / "missing", IoErrorKind::NotFound},
        {"", IoErrorKind::NotFound},
        {"no-such-program-on-the-search-path", IoErrorKind::NotFound},
        {not_executable, IoErrorKind::PermissionDenied},
        {temp.path(), IoErrorKind::PermissionDenied},
    };
    for (const Row& row : rows) {
        auto spawned = Child::spawn(Command{.program = row.program, .arguments = {}, .environment = {}});
        ASSERT_FALSE(spawned) << row.program;
        EXPECT_EQ(spawned.error().kind, row.kind) << row.program << ": " << debug_form(spawned.error());
    }
    auto missing = Child::spawn(Command{.program = temp.path() / "missing", .arguments = {}, .environment = {}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(debug_form(missing.error()),
              R"(IoError { kind: NotFound, code: 2, message: "No such file or directory" })");
}

// The runner ignores SIGPIPE and may block signals on its threads; neither
// survives into the child.
TEST(Child, StartsWithDefaultSignalsAndNoneBlocked) {
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    sigset_t blocked;
    sigset_t previous_mask;
    ::sigemptyset(&blocked);
    ::sigaddset(&blocked, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous_mask);

    Finished run = run_to_end(bash_command("grep -E '^Sig(Ign|Blk)' /proc/self/status"));
    // glibc keeps signals 32 and 33 for itself; its posix_spawn leaves them
    // ignored in every child, and glibc installs its own handlers for them
    // when it needs them. Every signal a program can use starts at its default.
    const std::string glibc_internal_ignored = "0000000180000000";
    Finished pipe = run_to_end(bash_command("yes | head -c 1 >/dev/null; echo ${PIPESTATUS[0]}"));

    ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    ::sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ(text_of(run.stdout_bytes), "SigBlk:\t0000000000000000\nSigIgn:\t" + glibc_internal_ignored + "\n");
    EXPECT_EQ(text_of(pipe.stdout_bytes), std::to_string(128 + SIGPIPE) + "\n")
        << "yes ends by SIGPIPE, as from a shell";
}

TEST(Child, InheritsNoDescriptorButItsThreePipes) {
    int stray = ::open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
    ASSERT_GE(stray, 0);
    // The shell probes its own descriptor table with builtins only: a pipeline or a command
    // substitution would open pipes of its own while the table is read.
    Finished run =
        run_to_end(bash_command("for n in {0..1023}; do [ -e /proc/$$/fd/$n ] && printf '%s ' $n; done; true"));
    ::close(stray);
    EXPECT_EQ(text_of(run.stdout_bytes), "0 1 2 ");
}

}  // namespace
