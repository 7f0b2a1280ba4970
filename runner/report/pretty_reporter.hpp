#pragma once

#include <cstddef>
#include <optional>

#include "runner/engine/reporter.hpp"
#include "runner/engine/timing.hpp"
#include "runner/report/report_output.hpp"

namespace runner::report {

// How a PrettyReporter writes. The defaults are those of a listing: no
// colour, no times, no padding, one line written in two parts per case.
struct PrettySettings {
    bool use_color = false;
    std::optional<engine::TimingOptions> timing = std::nullopt;  // execution times are shown only when present
    std::size_t name_width = 0;                                  // see benchmark_name_width
    bool multithreaded = false;                                  // more than one worker thread runs cases
};

// The default report: one line per case. Every write is flushed at once.
class PrettyReporter final : public engine::Reporter {
public:
    PrettyReporter(ReportOutput& output, PrettySettings settings);

    IoStatus case_discovered(const engine::CaseDescriptor& descriptor, std::string_view kind_word) override;
    IoStatus discovery_finish(const engine::ListingState& state) override;
    IoStatus run_start(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed) override;
    IoStatus case_start(const engine::CaseDescriptor& descriptor) override;
    IoStatus case_timeout(const engine::CaseDescriptor& descriptor) override;
    IoStatus case_result(const engine::CaseReport& report, const engine::RunState& state) override;
    Result<bool, IoError> run_finish(const engine::RunState& state) override;
    IoStatus merged_doctest_times(double total_seconds, double compilation_seconds) override;

private:
    // The case's line, unflushed.
    IoStatus write_result_line(const engine::CaseReport& report);
    IoStatus write_outcome(const engine::CaseDescriptor& descriptor, const engine::CaseOutcome& outcome);
    IoStatus write_time(const engine::CaseDescriptor& descriptor, std::optional<engine::Duration> exec_time);

    ReportOutput& output_;
    PrettySettings settings_;
};

}  // namespace runner::report
