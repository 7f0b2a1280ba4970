#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "runner/engine/case_outcome.hpp"

namespace runner::engine {

// Many workers send, the driver receives in arrival order. The driver blocks
// on it; it never polls.
class ReportChannel {
public:
    using Clock = std::chrono::steady_clock;

    void send(CaseReport report) {
        {
            std::lock_guard lock(mutex_);
            reports_.push_back(std::move(report));
        }
        arrived_.notify_one();
    }

    // Waits for the next report without a limit.
    CaseReport receive() {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return !reports_.empty(); });
        return take_front();
    }

    // The next report if one is there; never waits.
    std::optional<CaseReport> try_receive() {
        std::lock_guard lock(mutex_);
        if (reports_.empty()) return std::nullopt;
        return take_front();
    }

    // Waits for the next report until `deadline`; nothing when it passed first.
    std::optional<CaseReport> receive_until(Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_until(lock, deadline, [&] { return !reports_.empty(); })) return std::nullopt;
        return take_front();
    }

private:
    CaseReport take_front() {
        CaseReport report = std::move(reports_.front());
        reports_.pop_front();
        return report;
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<CaseReport> reports_;
};

}  // namespace runner::engine
