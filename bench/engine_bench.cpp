// How the engine copes with many trivial cases: the whole driver path (thread
// per case, capture buffer, channel, event handling) for a run of N cases.
// Reports the time per case as "per_case".

#include <benchmark/benchmark.h>

#include "runner/engine/run_driver.hpp"
#include "runner/engine/run_events.hpp"

namespace {

using namespace runner::engine;

RunPlan trivial_plan(std::size_t count) {
    RunPlan plan;
    plan.plain.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        CaseDescriptor descriptor;
        descriptor.name = "case_" + std::to_string(i);
        descriptor.entry = CaseEntry::plain_case([] { return EntryResult{}; });
        plan.plain.push_back(RunCase{i, std::move(descriptor)});
    }
    return plan;
}

// Counts outcomes the way a run does, without writing a report.
class QuietReporter final : public Reporter {
public:
    IoStatus discovery_start() override { return {}; }
    IoStatus case_discovered(const CaseDescriptor&, std::string_view) override { return {}; }
    IoStatus discovery_finish(const ListingState&) override { return {}; }
    IoStatus run_start(std::uint64_t, std::optional<std::uint64_t>) override { return {}; }
    IoStatus case_start(const CaseDescriptor&) override { return {}; }
    IoStatus case_timeout(const CaseDescriptor&) override { return {}; }
    IoStatus case_result(const CaseDescriptor&, const CaseOutcome&, std::optional<Duration>, std::string_view,
                         const RunState&) override {
        return {};
    }
    runner::Result<bool, IoError> run_finish(const RunState& state) override { return state.failed == 0; }
    IoStatus merged_doctest_times(double, double) override { return {}; }
};

void run_trivial_cases(benchmark::State& bench_state) {
    const auto count = static_cast<std::size_t>(bench_state.range(0));
    const auto workers = static_cast<std::uint64_t>(bench_state.range(1));
    for (auto _ : bench_state) {
        bench_state.PauseTiming();
        RunPlan plan = trivial_plan(count);
        QuietReporter reporter;
        RunState run_state;
        RunEventHandler handler(reporter, run_state, nullptr);
        bench_state.ResumeTiming();
        IoStatus status = drive_run(std::move(plan), std::nullopt, DriverSettings{.worker_count = workers},
                                    [&](const RunEvent& event) { return handler.handle(event); });
        if (!status || run_state.passed != count) bench_state.SkipWithError("run failed");
    }
    bench_state.counters["per_case"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(bench_state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(run_trivial_cases)->Args({100'000, 1})->Args({100'000, 2})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
