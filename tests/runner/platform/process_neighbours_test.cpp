// What one thread of the process does to descriptors, the environment and
// SIGCHLD does not reach the runner's own descriptors and tool starts on
// another: the runner's descriptors lie above the standard ones and are
// closed in children forked without exec, a storm of setenv and unsetenv does
// not break tool starts, and with SIGCHLD ignored a tool's exit status still
// comes back while the process's own forked children are still collected.

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "runner/platform/posix/runner_descriptors.hpp"
#include "runner/platform/process.hpp"

namespace {

using runner::platform::Child;
using runner::platform::Command;
namespace posix = runner::platform::posix;

// Whether `fd` is open in a child forked now: the child's exit status says.
bool open_in_forked_child(int fd) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(::fcntl(fd, F_GETFD) != -1 ? 0 : 1);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return true;
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

TEST(RunnerDescriptors, StayOutOfChildrenForkedWithoutExec) {
    int ends[2];
    ASSERT_EQ(posix::open_runner_pipe(ends), 0);
    const int file = posix::open_runner_file("/dev/null", O_RDONLY);
    ASSERT_GE(file, 0);
    // The test's own descriptor, opened beside them, is inherited as usual.
    const int own = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(own, 0);
    EXPECT_FALSE(open_in_forked_child(ends[0]));
    EXPECT_FALSE(open_in_forked_child(ends[1]));
    EXPECT_FALSE(open_in_forked_child(file));
    EXPECT_TRUE(open_in_forked_child(own));
    for (int fd : {ends[0], ends[1], file}) {
        EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        EXPECT_EQ(posix::close_runner_descriptor(fd), 0);
    }
    ::close(own);
}

TEST(RunnerDescriptors, NeverTakeAClosedStandardDescriptor) {
    // Closed past every hook, as only a raw system call can.
    const int saved = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(::syscall(SYS_close, STDIN_FILENO), 0);
    const int file = posix::open_runner_file("/dev/null", O_RDONLY);
    int ends[2] = {-1, -1};
    const int piped = posix::open_runner_pipe(ends);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_GT(file, STDERR_FILENO);
    ASSERT_EQ(piped, 0);
    EXPECT_GT(ends[0], STDERR_FILENO);
    EXPECT_GT(ends[1], STDERR_FILENO);
    for (int fd : {file, ends[0], ends[1]}) posix::close_runner_descriptor(fd);
}

// A tool that echoes its input and one inherited variable.
std::string ran(const Command& command) {
    auto child = Child::spawn(command);
    if (!child) return "start failed: " + child.error().message;
    auto exchanged = child.value().exchange("in\n");
    auto status = child.value().wait();
    if (!status || status.value().code != std::optional<int>(0)) return "not ended by itself";
    const auto& out = exchanged.output.stdout_bytes;
    return out ? std::string(out.value().begin(), out.value().end()) : "read failed";
}

TEST(ToolStarts, SurviveAnotherThreadChangingTheEnvironment) {
    std::atomic<bool> storming{true};
    std::thread storm([&] {
        for (int round = 0; storming.load(); ++round) {
            for (int i = 0; i < 50; ++i)
                ::setenv(("PROCESS_NEIGHBOURS_" + std::to_string(i)).c_str(), std::to_string(round).c_str(), 1);
            for (int i = 0; i < 50; ++i) ::unsetenv(("PROCESS_NEIGHBOURS_" + std::to_string(i)).c_str());
        }
    });
    const Command command{
        .program = "/bin/sh", .arguments = {"-c", "cat; echo \"$OWN\""}, .environment = {{"OWN", "own"}}};
    int wrong = 0;
    for (int i = 0; i < 200; ++i)
        if (ran(command) != "in\nown\n") ++wrong;
    storming.store(false);
    storm.join();
    EXPECT_EQ(wrong, 0);
}

// SIGCHLD as the test found it, put back however the test left it.
class IgnoredChildSignal : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::sigaction(SIGCHLD, nullptr, &before_), 0); }
    void TearDown() override { ::sigaction(SIGCHLD, &before_, nullptr); }

private:
    struct sigaction before_ {};
};

TEST_F(IgnoredChildSignal, ToolsStillGiveTheirStatusAndForkedChildrenAreStillCollected) {
    const struct {
        const char* name;
        void (*ignore)();
    } ways[] = {
        {"signal", [] { ::signal(SIGCHLD, SIG_IGN); }},
        {"sigaction with SA_NOCLDWAIT",
         [] {
             struct sigaction action {};
             action.sa_handler = SIG_DFL;
             action.sa_flags = SA_NOCLDWAIT;
             ::sigaction(SIGCHLD, &action, nullptr);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.ignore();
        // Asked, the disposition is what was set.
        struct sigaction said {};
        ASSERT_EQ(::sigaction(SIGCHLD, nullptr, &said), 0);
        if (std::string(way.name) == "signal")
            EXPECT_TRUE(said.sa_handler == SIG_IGN);
        else
            EXPECT_NE(said.sa_flags & SA_NOCLDWAIT, 0);

        auto child = Child::spawn(Command{.program = "/bin/sh", .arguments = {"-c", "exit 3"}, .environment = {}});
        ASSERT_TRUE(child);
        (void)child.value().read_outputs();
        auto status = child.value().wait();
        ASSERT_TRUE(status) << status.error().message;
        EXPECT_EQ(status.value().code, std::optional<int>(3));

        {
            // A child this process forks itself leaves no zombie, as with SIGCHLD ignored.
            const pid_t forked = ::fork();
            if (forked == 0) ::_exit(0);
            ASSERT_GT(forked, 0);
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (::waitpid(forked, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            errno = 0;
            EXPECT_EQ(::waitpid(forked, nullptr, WNOHANG), -1);
            EXPECT_EQ(errno, ECHILD);
        }
        ::signal(SIGCHLD, SIG_DFL);
    }
}

}  // namespace
