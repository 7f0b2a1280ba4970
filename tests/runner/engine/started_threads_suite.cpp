// Checks that fail on threads a case starts: each fails its case, with its
// text and position in the case's output, and ends only its own thread.
//
// `late_failure` starts a thread that fails once every case has reported (it
// waits for the moment the summary is about to be written): the run must
// still fail.

#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include "runner/engine/exit_guard.hpp"
#include "runner/runner.hpp"

RUNNER_CASE(assert_on_a_started_thread) {
    std::thread([] {
        std::puts("the thread starts");
        RUNNER_ASSERT(1 + 1 == 3, "on the thread");
        std::puts("not reached: the failure ends the thread's function");
    }).join();
    std::puts("the case goes on after the thread");
}

RUNNER_CASE(checks_on_a_started_thread) {
    std::thread([] {
        RUNNER_CHECK_EQ(2 * 2, 5, "first check");
        std::puts("the thread goes on after a failed check");
        RUNNER_CHECK(3 > 4, "second check");
    }).join();
    RUNNER_CHECK(2 + 2 == 5, "the case's own check");
}

RUNNER_CASE(assert_on_a_thread_of_a_started_thread) {
    std::thread([] { std::thread([] { RUNNER_ASSERT_EQ(10, 11, "two threads down"); }).join(); }).join();
}

// A failure that reaches the case through a future is its failure once.
RUNNER_CASE(assert_in_async_whose_result_is_taken) {
    std::future<int> result = std::async(std::launch::async, [] {
        RUNNER_ASSERT(false, "in the async function");
        return 1;
    });
    (void)result.get();
    std::puts("not reached: the failure comes out of get");
}

RUNNER_CASE(passing_checks_on_a_started_thread) {
    int seen = 0;
    std::thread([&seen] {
        RUNNER_CHECK(seen == 0);
        RUNNER_ASSERT_EQ(seen, 0);
        seen = 1;
    }).join();
    RUNNER_ASSERT_EQ(seen, 1);
}

RUNNER_CASE(should_panic_on_a_started_thread, runner::should_panic("expected on the thread")) {
    std::thread([] { RUNNER_ASSERT(false, "expected on the thread"); }).join();
}

namespace {

struct LateGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool summary_due = false;
    bool failed = false;
};

// Never destroyed: the thread may outlive every static object.
LateGate& late_gate() {
    static auto* made = new LateGate;
    return *made;
}

// Lets the late thread fail, and waits until it has.
void release_late_thread() {
    LateGate& gate = late_gate();
    std::unique_lock lock(gate.mutex);
    gate.summary_due = true;
    gate.changed.notify_all();
    gate.changed.wait(lock, [&] { return gate.failed; });
}

}  // namespace

RUNNER_CASE(late_failure) {
    runner::engine::call_before_summary(release_late_thread);
    std::thread([] {
        struct NoteFailed {
            ~NoteFailed() {
                LateGate& gate = late_gate();
                std::lock_guard lock(gate.mutex);
                gate.failed = true;
                gate.changed.notify_all();
            }
        } note;
        {
            LateGate& gate = late_gate();
            std::unique_lock lock(gate.mutex);
            gate.changed.wait(lock, [&] { return gate.summary_due; });
        }
        RUNNER_ASSERT(false, "after the test was reported");
    }).detach();
}
