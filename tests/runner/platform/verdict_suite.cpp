// A failing case that leaves a thread running, and a static object that keeps
// a log of its own: how the process ends once the cases are over.
//
// VERDICT_END_HOW (exit, quick_exit or _exit) makes the thread that
// `fails_and_leaves_a_thread` leaves behind end the process with status 0
// while the summary is about to be written: the run's thread waits there for
// good, so the thread always ends the process at that moment. Without it the
// thread only waits. VERDICT_STATIC_LOG names a file that a static object
// writes as it is destroyed; VERDICT_STATIC_END (exit, quick_exit or _exit)
// makes that destructor end the process with status 0 once it has.

#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "runner/engine/exit_guard.hpp"
#include "runner/runner.hpp"

namespace {

std::string env_or(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : fallback;
}

void end_process(const std::string& how) {
    if (how == "exit") std::exit(0);
    if (how == "quick_exit") std::quick_exit(0);
    if (how == "_exit") ::_exit(0);
}

// Destroyed with the process's static objects, as a suite's own log would be.
struct StaticLog {
    std::string text;

    ~StaticLog() {
        const std::string path = env_or("VERDICT_STATIC_LOG", "");
        if (path.empty()) return;
        {
            std::ofstream log(path, std::ios::binary | std::ios::trunc);
            log << text;
        }
        end_process(env_or("VERDICT_STATIC_END", ""));
    }
};

StaticLog static_log;

struct SummaryGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool summary_due = false;
};

// Never destroyed: the waiting thread outlives every static object.
SummaryGate& gate() {
    static auto* made = new SummaryGate;
    return *made;
}

// Lets the thread go, then holds the run's thread where it stands for good.
void hold_summary() {
    SummaryGate& summary = gate();
    std::unique_lock lock(summary.mutex);
    summary.summary_due = true;
    summary.changed.notify_all();
    summary.changed.wait(lock, [] { return false; });
}

[[maybe_unused]] const bool hooked = [] {
    if (!env_or("VERDICT_END_HOW", "").empty()) runner::engine::call_before_summary(hold_summary);
    return true;
}();

}  // namespace

RUNNER_CASE(fails_and_leaves_a_thread) {
    static_log.text = "the suite's own log, written at its end\n";
    std::thread([how = env_or("VERDICT_END_HOW", "")] {
        SummaryGate& summary = gate();
        std::unique_lock lock(summary.mutex);
        summary.changed.wait(lock, [&] { return summary.summary_due; });
        lock.unlock();
        end_process(how);
    }).detach();
    RUNNER_ASSERT(1 + 1 == 3, "the case fails");
}

RUNNER_CASE(passes) { RUNNER_ASSERT(2 + 2 == 4); }
