// How the engine copes with many trivial cases: the whole driver path (thread
// per case, capture buffer, channel, event handling) for a run of N cases.
// Reports the time per case as "per_case".

#include <benchmark/benchmark.h>

#include <vector>

#include "runner/engine/run_driver.hpp"
#include "runner/engine/run_event_handler.hpp"

namespace {

using namespace runner::engine;

std::vector<CaseDescriptor> trivial_rows(std::size_t count) {
    std::vector<CaseDescriptor> rows(count);
    for (std::size_t i = 0; i < count; ++i) {
        rows[i].name = "case_" + std::to_string(i);
        rows[i].entry = CaseEntry::plain_case([] { return EntryResult{}; });
    }
    return rows;
}

void run_trivial_cases(benchmark::State& bench_state) {
    const auto count = static_cast<std::size_t>(bench_state.range(0));
    const auto workers = static_cast<std::uint64_t>(bench_state.range(1));
    const std::vector<CaseDescriptor> suite_rows = trivial_rows(count);
    for (auto _ : bench_state) {
        bench_state.PauseTiming();
        RunTable rows(suite_rows);
        RunPlan plan = plan_run(rows, SelectionSettings{});
        // Counts outcomes the way a run does, without writing a report.
        Reporter reporter;
        RunState run_state;
        RunEventHandler handler(reporter, run_state);
        bench_state.ResumeTiming();
        IoStatus status = drive_run(std::move(plan), std::nullopt, DriverSettings{.worker_count = workers},
                                    [&](const RunEvent& event) { return handler.handle(event); });
        if (!status || run_state.passed != count) bench_state.SkipWithError("run failed");
    }
    bench_state.counters["per_case"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(bench_state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(run_trivial_cases)
    ->Args({100'000, 1})
    ->Args({100'000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
