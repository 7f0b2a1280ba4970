/*
 * Makes this process the reaper of descendants whose parent has ended, and on request kills and
 * collects the children that were not there before. adopt_orphans must come first: without it, or
 * if its prctl fails, end_adopted_orphans does nothing. Both hold one mutex throughout, so a sweep
 * sees a fixed list of spared children.
 */
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "runner/platform/orphans.hpp"
#include "runner/platform/posix/process_table.hpp"

namespace runner::platform {
namespace {

std::mutex mutex;
bool adopting = false;
std::vector<pid_t> own_children;  // children from before adopt_orphans, kept

}  // namespace

void adopt_orphans() {
    std::lock_guard lock(mutex);
    if (adopting) return;
    // Listed before the prctl, since an orphan adopted in between would be spared as an own child.
    own_children = posix::children_of_this_process();
    adopting = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

void end_adopted_orphans() {
    std::lock_guard lock(mutex);
    if (!adopting) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        bool any = false;
        for (pid_t child : posix::children_of_this_process()) {
            if (std::find(own_children.begin(), own_children.end(), child) != own_children.end()) continue;
            any = true;
            ::kill(child, SIGKILL);
            // Collected now if it has ended; else on a later round.
            (void)::waitpid(child, nullptr, WNOHANG);
        }
        // Killing a child can hand its own children to this process, so rounds repeat until one
        // finds none.
        if (!any || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace runner::platform
