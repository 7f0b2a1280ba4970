#include "runner/engine/exit_guard.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "runner/capture/thread_start_hooks.hpp"
#include "runner/engine/fatal_failure.hpp"
#include "runner/platform/console.hpp"
#include "runner/platform/exit_hooks.hpp"

namespace runner::engine {
namespace {

// Never destroyed: the exit handlers may run while static objects go.
struct Guarded {
    std::mutex mutex;
    bool armed = false;
    std::uint64_t next_id = 1;
    std::map<std::uint64_t, std::string> running;
};

std::atomic<Guarded*> guarded_state{new Guarded};

Guarded& guarded() { return *guarded_state.load(); }

// A child forked without exec that exits ends only itself: it has no run to
// end, and the lock may have been held by a thread of its parent.
void disarm_in_forked_child() { guarded_state.store(new Guarded); }

void on_exit_during_run() {
    Guarded& state = guarded();
    std::vector<std::string> running;
    {
        std::lock_guard lock(state.mutex);
        if (!state.armed) return;
        for (const auto& [id, name] : state.running) running.push_back(name);
    }
    std::sort(running.begin(), running.end());
    std::string names;
    for (const std::string& name : running) {
        if (!names.empty()) names += ", ";
        names += name;
    }
    (void)platform::write_stderr(early_exit_line(names));
    exit_flushed(failure_status);
}

}  // namespace

std::string early_exit_line(const std::string& running_names) {
    if (running_names.empty()) return "error: the process was ended by exit or quick_exit during the run\n";
    return "error: the process was ended by exit or quick_exit while these tests were running: " + running_names + "\n";
}

RunningCaseMark::RunningCaseMark(const std::string& name) {
    Guarded& state = guarded();
    std::lock_guard lock(state.mutex);
    id_ = state.next_id++;
    state.running.emplace(id_, name);
}

RunningCaseMark::~RunningCaseMark() {
    Guarded& state = guarded();
    std::lock_guard lock(state.mutex);
    state.running.erase(id_);
}

ExitGuard::ExitGuard() {
    // Registered when first needed, so that it runs before the destructors of
    // the static objects made up to here, the runner's own among them.
    static const bool registered = [] {
        platform::call_at_exit(on_exit_during_run);
        capture::on_fork_child(disarm_in_forked_child);
        return true;
    }();
    (void)registered;
    Guarded& state = guarded();
    std::lock_guard lock(state.mutex);
    state.armed = true;
}

ExitGuard::~ExitGuard() {
    Guarded& state = guarded();
    std::lock_guard lock(state.mutex);
    state.armed = false;
}

}  // namespace runner::engine
