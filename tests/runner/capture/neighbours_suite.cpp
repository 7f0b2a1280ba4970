// A suite whose cases do to descriptors, the environment and processes what
// real code does, beside cases that print, rewrite golden files and start
// tools: closing descriptor 1 and fclose(stdout), forking children that
// linger, a storm of setenv and unsetenv, an ignored SIGCHLD and a write to
// a pipe whose reader is gone. Run with
// GOLDEN_UPDATE=1 and NEIGHBOURS_GOLDEN_DIR naming an empty folder, by the
// end-to-end test, which checks every other case's output and every
// rewritten golden file; and one ignored case, run alone, that ends the
// process while a golden file is being saved.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "runner/golden/golden_files.hpp"
#include "runner/golden/tool_run.hpp"
#include "runner/platform/environment.hpp"
#include "runner/runner.hpp"

namespace {

using runner::golden::GoldenFolder;
using runner::golden::ToolCommand;
using runner::golden::ToolRun;
constexpr runner::CaseKind integration = runner::CaseKind::Integration;

constexpr int printed_lines = 300;
constexpr int golden_files = 60;
constexpr int tool_runs = 40;

void print_lines(const char* who) {
    for (int i = 0; i < printed_lines; ++i) {
        std::printf("%s printf %d\n", who, i);
        std::cout << who << " cout " << i << '\n';
        std::fputs("err line\n", stderr);
    }
}

// The text a golden file of `name` must hold: its own name on every line.
std::string golden_text(const std::string& name) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += name + " line " + std::to_string(i) + "\n";
    return text;
}

void run_tools(const char* who) {
    for (int i = 0; i < tool_runs; ++i) {
        const std::string word = std::string(who) + "-" + std::to_string(i);
        ToolCommand command{.program = "/bin/sh", .arguments = {"-c", "cat; echo \"$1\"; echo \"$1\" >&2", "sh", word}};
        command.stdin_bytes("input of " + word + "\n");
        ToolRun run = runner::golden::run_tool(command).value();
        RUNNER_ASSERT_EQ(run.code, std::optional<int>(0));
        RUNNER_ASSERT_EQ(std::string(run.stdout_bytes.begin(), run.stdout_bytes.end()),
                         "input of " + word + "\n" + word + "\n");
        RUNNER_ASSERT_EQ(runner::golden::stderr_text(run), word + "\n");
    }
}

}  // namespace

RUNNER_CASE(closes_descriptor_1, integration) {
    std::printf("closer before\n");
    std::fflush(stdout);
    RUNNER_ASSERT_EQ(::close(STDOUT_FILENO), 0);
    for (int i = 0; i < printed_lines; ++i) std::printf("closed %d\n", i);
    std::fflush(stdout);
    errno = 0;
    RUNNER_ASSERT_EQ(::write(STDOUT_FILENO, "x", 1), ssize_t{-1});
    RUNNER_ASSERT_EQ(errno, EBADF);
    const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    RUNNER_ASSERT_GT(file, STDERR_FILENO);
    ::close(file);
}

RUNNER_CASE(closes_stdout_stream, integration) {
    std::printf("stream closer before\n");
    RUNNER_ASSERT_EQ(std::fclose(stdout), 0);
    RUNNER_ASSERT_EQ(std::fclose(stderr), 0);
}

RUNNER_CASE(prints_a, integration) { print_lines("prints_a"); }

RUNNER_CASE(prints_b, integration) { print_lines("prints_b"); }

RUNNER_CASE(rewrites_golden_files, integration) {
    GoldenFolder folder(runner::platform::env_text("NEIGHBOURS_GOLDEN_DIR").value());
    for (int i = 0; i < golden_files; ++i) {
        const std::string name = "file" + std::to_string(i);
        const std::string text = golden_text(name);
        folder.check_stdout(
            ToolRun{
                .code = 0, .signal = {}, .stdout_bytes = runner::Bytes(text.begin(), text.end()), .stderr_bytes = {}},
            name);
    }
    std::printf("rewrote %d\n", golden_files);
}

RUNNER_CASE(forks_and_lingers, integration) {
    // The children linger until this process ends, which closes the pipe's
    // write end: then they see end of input and leave.
    int ends[2];
    RUNNER_ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    for (int i = 0; i < 20; ++i) {
        const pid_t child = ::fork();
        RUNNER_ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ends[1]);
            char byte = 0;
            while (::read(ends[0], &byte, 1) != 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(ends[0]);
    std::printf("forked 20\n");
}

RUNNER_CASE(writes_to_a_closed_pipe, integration) {
    // A socket shut for writing, rather than a pipe whose reader is closed: a
    // child another case forks meanwhile would hold a copy of that reader.
    // Either write raises SIGPIPE and fails with EPIPE.
    int ends[2];
    RUNNER_ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    RUNNER_ASSERT_EQ(::shutdown(ends[1], SHUT_WR), 0);
    const ssize_t written = ::write(ends[1], "x", 1);
    const int error = errno;
    ::close(ends[0]);
    ::close(ends[1]);
    RUNNER_ASSERT_EQ(written, -1);
    RUNNER_ASSERT_EQ(error, EPIPE);
    std::printf("pipe closed\n");
}

RUNNER_CASE(runs_tools_a, integration) { run_tools("a"); }

RUNNER_CASE(runs_tools_b, integration) { run_tools("b"); }

RUNNER_CASE(changes_the_environment, integration) {
    static char entry[] = "NEIGHBOURS_PUT=put";
    for (int round = 0; round < 300; ++round) {
        for (int i = 0; i < 50; ++i) {
            const std::string name = "NEIGHBOURS_STORM_" + std::to_string(i);
            RUNNER_ASSERT_EQ(::setenv(name.c_str(), std::to_string(round).c_str(), 1), 0);
        }
        RUNNER_ASSERT_EQ(::putenv(entry), 0);
        for (int i = 0; i < 50; ++i) ::unsetenv(("NEIGHBOURS_STORM_" + std::to_string(i)).c_str());
        ::setenv("TZ", round % 2 == 0 ? "UTC" : "Europe/Paris", 1);
    }
    std::printf("storm over\n");
}

RUNNER_CASE(ignores_child_signal, integration) {
    RUNNER_ASSERT(::signal(SIGCHLD, SIG_IGN) != SIG_ERR);
    struct sigaction said {};
    RUNNER_ASSERT_EQ(::sigaction(SIGCHLD, nullptr, &said), 0);
    RUNNER_ASSERT(said.sa_handler == SIG_IGN);
    run_tools("c");
}

// Ended by SIGXFSZ while it writes a golden file's temporary, past the file
// size limit it sets itself: what the watchdog must clean up after. Run alone.
RUNNER_CASE(ended_while_saving, integration, runner::ignore("ends the process")) {
    GoldenFolder folder(runner::platform::env_text("NEIGHBOURS_GOLDEN_DIR").value());
    const rlimit no_core{.rlim_cur = 0, .rlim_max = 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    rlimit size{};
    ::getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = 8;
    RUNNER_ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &size), 0);
    ::signal(SIGXFSZ, SIG_DFL);
    const std::string text = golden_text("ended");
    folder.check_stdout(
        ToolRun{.code = 0, .signal = {}, .stdout_bytes = runner::Bytes(text.begin(), text.end()), .stderr_bytes = {}},
        "ended");
    RUNNER_FAIL("the golden file was written past the size limit");
}
