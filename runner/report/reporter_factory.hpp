#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "runner/cli/run_options.hpp"
#include "runner/engine/reporter.hpp"
#include "runner/report/report_output.hpp"

namespace runner::report {

// What a run's reporter needs to know besides its output.
struct ReporterSetup {
    cli::ReportFormat format = cli::ReportFormat::Pretty;
    bool use_color = false;
    std::optional<engine::TimingOptions> timing;
    std::size_t name_width = 0;
    bool multithreaded = false;
};

// The reporter of a run in the chosen format, writing to `output`.
std::unique_ptr<engine::Reporter> make_run_reporter(const ReporterSetup& setup, ReportOutput& output);

// The reporter of a listing: pretty and JUnit list through the pretty
// reporter without colour, terse through the terse one, JSON through JSON.
std::unique_ptr<engine::Reporter> make_listing_reporter(cli::ReportFormat format, ReportOutput& output);

}  // namespace runner::report
