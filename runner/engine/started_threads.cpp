#include "runner/engine/started_threads.hpp"

#include <atomic>
#include <utility>

#include "runner/capture/thread_start_hooks.hpp"
#include "runner/engine/failure.hpp"
#include "runner/engine/fatal_failure.hpp"
#include "runner/platform/console.hpp"
#include "runner/platform/exit_hooks.hpp"

namespace runner::engine {
namespace {

// What a thread belongs to: the case whose failures it records into, and
// whether it is that case's own thread. A plain pointer to an object on the
// thread's own stack (a CaseThreadLink, or the body of a started thread),
// so that it has no destructor of its own to run at the thread's end.
struct ThreadLink {
    std::shared_ptr<StartedThreadFailures> failures;
    bool case_thread = false;
};

thread_local const ThreadLink* current_link = nullptr;

std::atomic<bool> late_failure{false};

// Runs a started thread's own function as part of its case. A failed check
// there has recorded itself and raised CaseFailure to end the function; the
// thread ends here, as if its function had returned.
capture::ThreadBody run_as_part_of_case() {
    const ThreadLink* starting = current_link;
    if (starting == nullptr) return {};
    return [failures = starting->failures](const std::function<void()>& body) {
        const ThreadLink link{failures, false};
        const ThreadLink* outer = std::exchange(current_link, &link);
        try {
            body();
        } catch (const CaseFailure&) {
            // Recorded against the case when it was raised.
        }
        current_link = outer;
    };
}

}  // namespace

StartedThreadFailures::StartedThreadFailures(std::string case_name) : case_name_(std::move(case_name)) {}

void StartedThreadFailures::add(std::string message, const std::string& location) {
    {
        std::lock_guard lock(mutex_);
        if (!settled_) {
            messages_.push_back(std::move(message));
            return;
        }
    }
    // Flagged before the status is refused: a verdict of success that misses
    // the flag comes before the refusal, which then stands.
    late_failure.store(true);
    platform::refuse_success_status(failure_status);
    (void)platform::write_stderr(late_thread_failure_line(case_name_, message, location));
}

std::vector<std::string> StartedThreadFailures::settle() {
    std::lock_guard lock(mutex_);
    settled_ = true;
    return std::exchange(messages_, {});
}

CaseThreadLink::CaseThreadLink(std::shared_ptr<StartedThreadFailures> failures) {
    static const bool hooked = [] {
        capture::on_every_thread_body(run_as_part_of_case);
        return true;
    }();
    (void)hooked;
    link_ = new ThreadLink{std::move(failures), true};
    outer_ = std::exchange(current_link, static_cast<const ThreadLink*>(link_));
}

CaseThreadLink::~CaseThreadLink() {
    current_link = static_cast<const ThreadLink*>(outer_);
    delete static_cast<const ThreadLink*>(link_);
}

bool record_on_started_thread(std::string message, const std::string& location) {
    const ThreadLink* link = current_link;
    if (link == nullptr || link->case_thread) return false;
    link->failures->add(std::move(message), location);
    return true;
}

bool late_thread_failure_seen() { return late_failure.load(); }

std::string late_thread_failure_line(const std::string& case_name, const std::string& message,
                                     const std::string& location) {
    return "error: a thread that test " + case_name + " started failed at " + location +
           " after the test's result was reported, so the run fails: " + message + "\n";
}

}  // namespace runner::engine
