// A mock on a thread that its case started, called as it must not be only
// once every case has reported (the thread waits for the moment the summary
// is about to be written): the failure comes too late for its case, and the
// run must still fail. GoogleMock gives such a call no position, so the
// case's own is named.

#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "runner/engine/exit_guard.hpp"
#include "runner/runner.hpp"

namespace {

class MockDoor {
public:
    MOCK_METHOD(void, open, ());
};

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

RUNNER_CASE(strict_mock_called_after_the_case_was_reported) {
    runner::engine::call_before_summary(release_late_thread);
    std::thread([] {
        {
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
            testing::StrictMock<MockDoor> door;
            door.open();
        }
        // The thread never ends: one that ended as the process exits could be
        // letting go of what GoogleTest keeps for each thread just as a leak
        // check at the exit looks for it.
        LateGate& gate = late_gate();
        std::unique_lock lock(gate.mutex);
        gate.changed.wait(lock, [] { return false; });
    }).detach();
}
