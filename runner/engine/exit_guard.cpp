#include "runner/engine/exit_guard.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "runner/capture/thread_start_hooks.hpp"
#include "runner/engine/fatal_failure.hpp"
#include "runner/engine/started_threads.hpp"
#include "runner/platform/console.hpp"
#include "runner/platform/exit_hooks.hpp"

namespace runner::engine {
namespace {

// Never destroyed: the exit handlers may run while static objects go.
struct Guarded {
    std::mutex mutex;
    bool armed = false;
    bool passed = false;  // the run's verdict was success
    // From the cases' start until the run has seen every one of them end.
    bool cases_left_running = false;
    void (*summary_hook)() = nullptr;
    std::uint64_t next_id = 1;
    std::map<std::uint64_t, std::string> running;
};

// Made on first use: a suite's own static objects may reach it while the
// program starts.
std::atomic<Guarded*> guarded_state{nullptr};

Guarded& guarded() {
    Guarded* state = guarded_state.load();
    if (state != nullptr) return *state;
    auto made = std::make_unique<Guarded>();
    if (guarded_state.compare_exchange_strong(state, made.get())) return *made.release();
    return *state;
}

// A child forked without exec that exits ends only itself: it has no run to
// end, and the lock may have been held by a thread of its parent.
void disarm_in_forked_child() { guarded_state.store(new Guarded); }

void on_exit_during_run() {
    Guarded& state = guarded();
    std::vector<std::string> running;
    bool armed = false;
    bool passed = false;
    {
        std::lock_guard lock(state.mutex);
        armed = state.armed;
        passed = std::exchange(state.passed, false);
        for (const auto& [id, name] : state.running) running.push_back(name);
    }
    if (!armed) {
        // A thread a case started failed after the run passed: where the
        // platform lets the process end with 0 after all (main returning it),
        // it ends here instead, its failure already written.
        if (passed && late_thread_failure_seen()) exit_flushed(failure_status);
        return;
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
    platform::refuse_success_status(failure_status);
    Guarded& state = guarded();
    std::lock_guard lock(state.mutex);
    state.armed = true;
}

ExitGuard::~ExitGuard() {
    Guarded& state = guarded();
    std::lock_guard lock(state.mutex);
    state.armed = false;
}

void ExitGuard::cases_starting() {
    Guarded& state = guarded();
    std::lock_guard lock(state.mutex);
    state.cases_left_running = true;
}

void ExitGuard::all_cases_ended() {
    Guarded& state = guarded();
    std::lock_guard lock(state.mutex);
    state.cases_left_running = false;
}

int ExitGuard::verdict(int status) {
    if (status != 0) return status;
    platform::allow_success_status();
    // Read after the status is allowed again: a late failure that this misses
    // refuses it once more after this point (started_threads.cpp).
    if (late_thread_failure_seen()) {
        platform::refuse_success_status(failure_status);
        return failure_status;
    }
    Guarded& state = guarded();
    std::lock_guard lock(state.mutex);
    state.passed = true;
    return 0;
}

std::string skipped_exit_handlers_line() {
    return "warning: tests were still running as the run ended, so exit handlers and static destructors do not "
           "run\n";
}

void exit_after_run(int status) {
    bool left_running = false;
    {
        Guarded& state = guarded();
        std::lock_guard lock(state.mutex);
        left_running = state.cases_left_running;
    }
    if (left_running) {
        (void)platform::write_stderr(skipped_exit_handlers_line());
        exit_flushed(status);
    }
    std::exit(status);
}

void call_before_summary(void (*hook)()) {
    Guarded& state = guarded();
    std::lock_guard lock(state.mutex);
    state.summary_hook = hook;
}

void before_summary() {
    void (*hook)() = nullptr;
    {
        Guarded& state = guarded();
        std::lock_guard lock(state.mutex);
        hook = state.summary_hook;
    }
    if (hook != nullptr) hook();
}

}  // namespace runner::engine
