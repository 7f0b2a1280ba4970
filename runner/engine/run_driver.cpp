#include "runner/engine/run_driver.hpp"

#include <deque>
#include <map>
#include <memory>

#include "runner/engine/fatal_failure.hpp"
#include "runner/engine/report_channel.hpp"
#include "runner/engine/shuffle.hpp"
#include "runner/platform/abandonment.hpp"
#include "runner/platform/environment.hpp"
#include "runner/platform/thread.hpp"
#include "runner/vocabulary/unsigned_decimal.hpp"

namespace runner::engine {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t default_stack_size = 2 * 1024 * 1024;

// TEST_MIN_STACK, read once per process: "+"? digits, else the default.
std::size_t case_stack_size() {
    static const std::size_t size = [] {
        std::optional<std::string> value = platform::env_text("TEST_MIN_STACK");
        if (!value) return default_stack_size;
        auto parsed = parse_unsigned_decimal(*value);
        if (!parsed || parsed.value() > SIZE_MAX) return default_stack_size;
        return static_cast<std::size_t>(parsed.value());
    }();
    return size;
}

bool stops_fail_fast(const DriverSettings& settings, const CaseOutcome& outcome) {
    return settings.fail_fast && is_failure(outcome);
}

// Runs the plain cases, at most worker_count at a time; reports are taken in
// completion order.
class CaseScheduler {
public:
    CaseScheduler(const DriverSettings& settings, const EventHandler& handle, RunTable::Lease rows_lease)
        : settings_(settings),
          handle_(handle),
          channel_(std::make_shared<ReportChannel>()),
          rows_lease_(std::move(rows_lease)) {}

    // Returns the first handler error; `stopped` tells whether fail-fast ended the run.
    IoStatus run(const std::vector<RunCase>& cases, bool& stopped) {
        stopped = false;
        const bool several_workers = settings_.worker_count > 1;
        std::size_t next_index = 0;  // cases before it have started
        while (next_index < cases.size() || in_flight_ != 0) {
            while (in_flight_ < settings_.worker_count && next_index < cases.size()) {
                const RunCase& next = cases[next_index++];
                auto deadline = Clock::now() + settings_.long_running_after;
                if (IoStatus status = handle_(CaseStarting{next.descriptor}); !status) return status;
                if (several_workers) deadlines_.push_back({next.id, next.descriptor, deadline});
                if (settings_.time_limit) limits_.emplace(next.id, Limit{next, Clock::now() + *settings_.time_limit});
                start(next);
                ++in_flight_;
            }
            CaseReport report;
            if (IoStatus status = next_report(report, several_workers); !status) return status;
            --in_flight_;
            limits_.erase(report.id);

            auto running = running_.find(report.id);
            if (running != running_.end()) {
                ThreadHandle thread = std::move(running->second);
                running_.erase(running);
                if (thread.join() && std::holds_alternative<Passed>(report.outcome))
                    report.outcome = FailedWithMessage{"panicked after reporting success"};
            }
            drop_ended_deadlines();
            bool stop = stops_fail_fast(settings_, report.outcome);
            if (IoStatus status = handle_(CaseFinished{std::move(report)}); !status) return status;
            if (stop) {
                stopped = true;
                return {};
            }
        }
        return {};
    }

private:
    using ThreadHandle = platform::ThreadHandle;

    struct Deadline {
        CaseId id;
        const CaseDescriptor* descriptor;
        Clock::time_point when;
    };

    // Cases mostly end in the order they started, so the entries of ended
    // cases at the front go at once rather than when their deadline passes:
    // the queue then holds about as many entries as cases running, however
    // many cases end within one warning time. An entry whose case is no longer
    // running would be dropped silently when due anyway.
    void drop_ended_deadlines() {
        while (!deadlines_.empty() && running_.count(deadlines_.front().id) == 0) deadlines_.pop_front();
    }

    void start(const RunCase& next) {
        if (next.descriptor->ignore || !settings_.run_tests) {
            channel_->send(ignored_report(next));
            return;
        }
        // Owns what an abandoned case still uses once the run has returned.
        auto body = [channel = channel_, rows = rows_lease_, next, settings = settings_.case_settings] {
            run_case(next, settings, [&channel](CaseReport report) { channel->send(std::move(report)); });
        };
        // Once the run is being abandoned no case starts: the step waits until the process ends.
        auto thread = platform::abandon_safe(
            [&] { return platform::start_thread(next.descriptor->name, case_stack_size(), body); });
        if (thread) {
            running_.emplace(next.id, std::move(thread).value());
            return;
        }
        // A temporary lack of resources: run the case here instead.
        if (thread.error().kind == platform::IoErrorKind::WouldBlock) {
            body();
            return;
        }
        raise_fatal("failed to spawn thread to run test: " + platform::display_text(thread.error()));
    }

    // Waits for the next report; with several workers, wakes at the nearest
    // warning deadline and sends CaseRunningLong for cases still running.
    // Under a time limit it also wakes at the nearest case's limit.
    IoStatus next_report(CaseReport& report, bool several_workers) {
        if (!several_workers && limits_.empty() && !settings_.before_wait) {
            report = channel_->receive();
            return {};
        }
        for (;;) {
            std::optional<CaseReport> arrived = channel_->try_receive();
            if (!arrived) {
                if (settings_.before_wait) settings_.before_wait();
                std::optional<Clock::time_point> wake;
                if (several_workers && !deadlines_.empty()) wake = deadlines_.front().when;
                for (const auto& [id, limit] : limits_)
                    if (!wake || limit.when < *wake) wake = limit.when;
                arrived = wake ? channel_->receive_until(*wake) : std::optional<CaseReport>(channel_->receive());
            }
            auto now = Clock::now();
            while (several_workers && !deadlines_.empty() && deadlines_.front().when <= now) {
                Deadline due = deadlines_.front();
                deadlines_.pop_front();
                if (running_.count(due.id) != 0) {
                    if (IoStatus status = handle_(CaseRunningLong{due.descriptor}); !status) return status;
                }
            }
            if (arrived) {
                report = std::move(*arrived);
                return {};
            }
            for (const auto& [id, limit] : limits_)
                if (limit.when <= now && settings_.on_time_limit) settings_.on_time_limit(limit.run_case);
        }
    }

    const DriverSettings& settings_;
    const EventHandler& handle_;
    std::shared_ptr<ReportChannel> channel_;
    RunTable::Lease rows_lease_;
    std::map<CaseId, ThreadHandle> running_;  // cases on their own threads
    std::uint64_t in_flight_ = 0;             // started cases whose report is not yet taken
    std::deque<Deadline> deadlines_;
    struct Limit {
        RunCase run_case;
        Clock::time_point when;
    };
    std::map<CaseId, Limit> limits_;  // only under a time limit
};

}  // namespace

IoStatus drive_run(RunPlan plan, std::optional<std::uint64_t> seed, const DriverSettings& settings,
                   const EventHandler& handle) {
    if (IoStatus status = handle(FilteredOut{plan.filtered_out}); !status) return status;
    const std::uint64_t count = plan.plain.size() + plan.benchmarks.size();
    if (IoStatus status = handle(RunStarting{count, seed}); !status) return status;
    if (seed) shuffle_cases(*seed, plan.plain);

    bool stopped = false;
    CaseScheduler scheduler(settings, handle, plan.rows_lease);
    if (IoStatus status = scheduler.run(plan.plain, stopped); !status) return status;
    if (stopped || !settings.run_benchmarks) return {};

    for (const RunCase& benchmark : plan.benchmarks) {
        if (IoStatus status = handle(CaseStarting{benchmark.descriptor}); !status) return status;
        CaseReport report =
            benchmark.descriptor->ignore ? ignored_report(benchmark) : run_benchmark(benchmark, settings.case_settings);
        if (IoStatus status = handle(CaseFinished{std::move(report)}); !status) return status;
    }
    return {};
}

}  // namespace runner::engine
