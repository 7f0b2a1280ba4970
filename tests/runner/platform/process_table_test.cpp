// The children of this process as the kernel's per-thread child lists give
// them, held against the whole process table: the same set, whichever thread
// started a child and whether that thread still runs.

#include "runner/platform/posix/process_table.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using runner::platform::posix::children_of_this_process;
using runner::platform::posix::process_table;

// A child that waits until it is killed.
pid_t start_child() {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::pause();
        ::_exit(0);
    }
    return pid;
}

std::vector<pid_t> sorted(std::vector<pid_t> pids) {
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::vector<pid_t> children_in_table() {
    std::vector<pid_t> children;
    for (const auto& process : process_table())
        if (process.parent == ::getpid()) children.push_back(process.pid);
    return sorted(children);
}

TEST(ChildrenOfThisProcess, AreThoseOfEveryThreadRunningOrEnded) {
    const pid_t own = start_child();
    // Started by a thread that has ended since: the child passed to another thread.
    pid_t of_ended_thread = 0;
    std::thread([&] { of_ended_thread = start_child(); }).join();
    // Started by a thread that still runs while the children are read.
    std::mutex mutex;
    std::condition_variable changed;
    pid_t of_running_thread = 0;
    bool read = false;
    std::thread running([&] {
        std::unique_lock lock(mutex);
        of_running_thread = start_child();
        changed.notify_all();
        changed.wait(lock, [&] { return read; });
    });
    std::vector<pid_t> children;
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return of_running_thread != 0; });
        children = sorted(children_of_this_process());
        read = true;
        changed.notify_all();
    }
    running.join();

    EXPECT_EQ(children, sorted({own, of_ended_thread, of_running_thread}));
    EXPECT_EQ(children, children_in_table());

    for (pid_t child : {own, of_ended_thread, of_running_thread}) ::kill(child, SIGKILL);
    // Ended but not yet collected, a child is still listed.
    for (pid_t child : {own, of_ended_thread, of_running_thread}) {
        siginfo_t info{};
        ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    }
    EXPECT_EQ(sorted(children_of_this_process()), children);
    for (pid_t child : {own, of_ended_thread, of_running_thread}) ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_TRUE(children_of_this_process().empty());
}

}  // namespace
