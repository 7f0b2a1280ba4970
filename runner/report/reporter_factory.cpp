/*
 * Turns a report format into a reporter, one function for runs and one for listings. The pretty,
 * terse and JUnit reporters keep a reference to the output, so it must outlive the reporter
 * returned here.
 */
#include "runner/report/reporter_factory.hpp"

#include "runner/report/json_reporter.hpp"
#include "runner/report/junit_reporter.hpp"
#include "runner/report/pretty_reporter.hpp"
#include "runner/report/terse_reporter.hpp"

namespace runner::report {

std::unique_ptr<engine::Reporter> make_run_reporter(const ReporterSetup& setup, ReportOutput& output) {
    switch (setup.format) {
        case cli::ReportFormat::Pretty:
            // The braces fill PrettySettings by position, so its field order matters: swapping its
            // two bool fields would still compile and exchange their values.
            return std::make_unique<PrettyReporter>(
                output, PrettySettings{setup.use_color, setup.timing, setup.name_width, setup.multithreaded});
        case cli::ReportFormat::Terse:
            return std::make_unique<TerseReporter>(
                output, TerseSettings{setup.use_color, setup.name_width, setup.multithreaded});
        case cli::ReportFormat::Json: return std::make_unique<JsonReporter>(output);
        case cli::ReportFormat::Junit: return std::make_unique<JunitReporter>(output);
    }
    // Reached only by a value that no case above names; the caller then gets a null pointer.
    return nullptr;
}

std::unique_ptr<engine::Reporter> make_listing_reporter(cli::ReportFormat format, ReportOutput& output) {
    switch (format) {
        case cli::ReportFormat::Pretty:
        case cli::ReportFormat::Junit: return std::make_unique<PrettyReporter>(output, PrettySettings{});
        case cli::ReportFormat::Terse: return std::make_unique<TerseReporter>(output, TerseSettings{});
        case cli::ReportFormat::Json: return std::make_unique<JsonReporter>(output);
    }
    return nullptr;
}

}  // namespace runner::report
