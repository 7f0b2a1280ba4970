#pragma once

#include <cstddef>
#include <cstdint>

#include "runner/engine/reporter.hpp"
#include "runner/report/report_output.hpp"

namespace runner::report {

// How a TerseReporter writes. The defaults are those of a listing. Terse
// never shows execution times, so it takes no timing options.
struct TerseSettings {
    bool use_color = false;
    std::size_t name_width = 0;  // see benchmark_name_width
    bool multithreaded = false;  // more than one worker thread runs cases
};

// One mark per passing or ignored case, 87 marks to a line each closed by a
// progress count; a line per failing case. Every write is flushed at once.
class TerseReporter final : public engine::Reporter {
public:
    TerseReporter(ReportOutput& output, TerseSettings settings);

    IoStatus case_discovered(const engine::CaseDescriptor& descriptor, std::string_view kind_word) override;
    IoStatus run_start(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed) override;
    IoStatus case_start(const engine::CaseDescriptor& descriptor) override;
    IoStatus case_timeout(const engine::CaseDescriptor& descriptor) override;
    IoStatus case_result(const engine::CaseReport& report, const engine::RunState& state) override;
    Result<bool, IoError> run_finish(const engine::RunState& state) override;
    IoStatus merged_doctest_times(double total_seconds, double compilation_seconds) override;

private:
    // The case's mark or line, unflushed.
    IoStatus write_result(const engine::CaseReport& report);
    IoStatus write_mark(std::string_view mark, unsigned color);
    IoStatus write_failure(const engine::CaseDescriptor& descriptor);
    IoStatus write_measured(const engine::CaseDescriptor& descriptor, const engine::BenchSamples& samples);
    IoStatus progress_line();

    ReportOutput& output_;
    TerseSettings settings_;
    std::uint64_t reported_count_ = 0;   // cases whose mark or failure line is written
    std::uint64_t line_marks_ = 0;       // marks on the current line
    std::uint64_t announced_count_ = 0;  // the count given to run_start
};

}  // namespace runner::report
