#include "runner/engine/started_threads.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

#include "runner/capture/thread_start_hooks.hpp"
#include "runner/engine/failure.hpp"
#include "runner/engine/fatal_failure.hpp"
#include "runner/platform/console.hpp"
#include "runner/platform/exit_hooks.hpp"
#include "runner/platform/thread.hpp"

namespace runner::engine {
namespace {

// The case's own thread: the failures of the case it runs, set while a
// CaseThreadLink lives. Such a thread is one the runner started and set up
// in full, so a thread_local holds it.
thread_local const std::shared_ptr<StartedThreadFailures>* case_thread_failures = nullptr;

// The cases of the threads that cases started, by thread id, each entry
// removed as its thread ends. A table rather than a thread_local: the entry
// is made first on the new thread, before its own function runs, where some
// C++ runtimes (mingw-w64's) have not yet set up the thread's thread_local
// values, and would lose one set there. Never destroyed, as threads may end
// after the program's static objects.
struct StartedThreads {
    std::mutex lock;
    std::unordered_map<std::uint64_t, std::shared_ptr<StartedThreadFailures>> cases;
};

std::atomic<StartedThreads*> started_threads_table{new StartedThreads};

StartedThreads& started_threads() { return *started_threads_table.load(); }

// A forked child starts with a table of its own: the parent's threads are
// not there, their ids mean other threads or none, and one of them may have
// held the lock for good. The old table is left as it is, never freed.
void forget_started_threads() { started_threads_table.store(new StartedThreads); }

// A started thread's entry, which it keeps until it ends: also past its own
// function, as the destructors of its thread_local objects may still fail.
struct StartedThreadEntry {
    explicit StartedThreadEntry(std::uint64_t id) : thread(id) {}
    StartedThreadEntry(const StartedThreadEntry&) = delete;
    StartedThreadEntry& operator=(const StartedThreadEntry&) = delete;
    ~StartedThreadEntry() {
        StartedThreads& threads = started_threads();
        std::lock_guard hold(threads.lock);
        threads.cases.erase(thread);
    }

    const std::uint64_t thread;
};

std::shared_ptr<StartedThreadFailures> started_by_case() {
    StartedThreads& threads = started_threads();
    std::lock_guard hold(threads.lock);
    auto found = threads.cases.find(platform::current_thread_id());
    return found != threads.cases.end() ? found->second : nullptr;
}

std::atomic<bool> late_failure{false};

// Runs a started thread's own function as part of its case. A failed check
// there has recorded itself and raised CaseFailure to end the function; the
// thread ends here, as if its function had returned.
capture::ThreadBody run_as_part_of_case() {
    std::shared_ptr<StartedThreadFailures> failures =
        case_thread_failures != nullptr ? *case_thread_failures : started_by_case();
    if (!failures) return {};
    return [failures = std::move(failures)](const std::function<void()>& body) {
        const std::uint64_t thread = platform::current_thread_id();
        {
            StartedThreads& threads = started_threads();
            std::lock_guard hold(threads.lock);
            threads.cases.insert_or_assign(thread, failures);
        }
        capture::keep_until_thread_ends(std::make_shared<StartedThreadEntry>(thread));
        try {
            body();
        } catch (const CaseFailure&) {
            // Recorded against the case when it was raised.
        }
    };
}

}  // namespace

StartedThreadFailures::StartedThreadFailures(std::string case_name, std::string case_location)
    : case_name_(std::move(case_name)), case_location_(std::move(case_location)) {}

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
        capture::on_fork_child(forget_started_threads);
        return true;
    }();
    (void)hooked;
    link_ = new std::shared_ptr<StartedThreadFailures>(std::move(failures));
    outer_ = std::exchange(case_thread_failures, static_cast<const std::shared_ptr<StartedThreadFailures>*>(link_));
}

CaseThreadLink::~CaseThreadLink() {
    case_thread_failures = static_cast<const std::shared_ptr<StartedThreadFailures>*>(outer_);
    delete static_cast<const std::shared_ptr<StartedThreadFailures>*>(link_);
}

std::shared_ptr<StartedThreadFailures> case_of_started_thread() {
    if (case_thread_failures != nullptr) return nullptr;
    return started_by_case();
}

bool record_on_started_thread(std::string message, const std::string& location) {
    const std::shared_ptr<StartedThreadFailures> failures = case_of_started_thread();
    if (!failures) return false;
    failures->add(std::move(message), location);
    return true;
}

bool late_thread_failure_seen() { return late_failure.load(); }

std::string late_thread_failure_line(const std::string& case_name, const std::string& message,
                                     const std::string& location) {
    return "error: a thread that test " + case_name + " started failed at " + location +
           " after the test's result was reported, so the run fails: " + message + "\n";
}

}  // namespace runner::engine
