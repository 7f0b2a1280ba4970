#pragma once

#include "runner/engine/reporter.hpp"
#include "runner/report/report_output.hpp"

namespace runner::report {

// Reports a listing or a run as JSON objects, one per line, as events arrive.
// Holds nothing but its output: every figure comes from the states it is
// handed. Each line is built whole and handed over in one write, so a reader
// never sees half a line; it never flushes on its own and never uses colour.
class JsonReporter final : public engine::Reporter {
public:
    explicit JsonReporter(ReportOutput& output) : output_(output) {}

    IoStatus discovery_start() override;
    IoStatus case_discovered(const engine::CaseDescriptor& descriptor, std::string_view kind_word) override;
    IoStatus discovery_finish(const engine::ListingState& state) override;
    IoStatus run_start(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed) override;
    IoStatus case_start(const engine::CaseDescriptor& descriptor) override;
    IoStatus case_timeout(const engine::CaseDescriptor& descriptor) override;
    IoStatus case_result(const engine::CaseReport& report, const engine::RunState& state) override;
    Result<bool, IoError> run_finish(const engine::RunState& state) override;
    IoStatus merged_doctest_times(double total_seconds, double compilation_seconds) override;

private:
    IoStatus write_line(const std::string& line);

    ReportOutput& output_;
};

}  // namespace runner::report
