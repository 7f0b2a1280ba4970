#include "runner/run_suite.hpp"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runner/capture/capture.hpp"
#include "runner/cli/engine_settings.hpp"
#include "runner/cli/parse_command_line.hpp"
#include "runner/cli/run_options.hpp"
#include "runner/cli/test_protocol.hpp"
#include "runner/engine/exit_guard.hpp"
#include "runner/engine/fatal_failure.hpp"
#include "runner/engine/listing.hpp"
#include "runner/engine/run_driver.hpp"
#include "runner/engine/run_event_handler.hpp"
#include "runner/engine/selection.hpp"
#include "runner/engine/separated_run.hpp"
#include "runner/engine/shuffle.hpp"
#include "runner/platform/command_line.hpp"
#include "runner/platform/console.hpp"
#include "runner/platform/early_end.hpp"
#include "runner/platform/interruption.hpp"
#include "runner/platform/marker_file.hpp"
#include "runner/platform/whole_file.hpp"
#include "runner/report/block_output.hpp"
#include "runner/report/human_text.hpp"
#include "runner/report/junit_file.hpp"
#include "runner/report/reporter_factory.hpp"
#include "runner/report/run_log.hpp"
#include "runner/report/stdout_output.hpp"

namespace runner {
namespace {

using engine::failure_status;

int io_error_status(const platform::IoError& error) {
    (void)platform::write_stderr("error: io error when listing tests: " + platform::debug_form(error) + "\n");
    return failure_status;
}

std::uint64_t worker_count(const cli::RunOptions& options) {
    return options.test_threads ? *options.test_threads : cli::default_thread_count();
}

int list(const std::vector<engine::CaseDescriptor>& table, const cli::RunOptions& options) {
    report::StdoutOutput stdout_output;
    report::BlockOutput output(stdout_output);
    auto reporter = report::with_run_log(report::make_listing_reporter(options.format, output), options.log_file,
                                         report::LogPlace::AfterReport);
    if (!reporter) return io_error_status(reporter.error());
    const platform::IoStatus status = engine::list_cases(table, cli::listing_settings(options), *reporter.value());
    // What was listed goes out before an error says where the listing stopped.
    const platform::IoStatus finished = output.finish();
    if (!status) return io_error_status(status.error());
    if (!finished) return io_error_status(finished.error());
    return 0;
}

int run(const std::vector<engine::CaseDescriptor>& table, const cli::RunOptions& options) {
    Result<std::optional<engine::CaseTimeLimit>, std::string> time_limit = engine::case_time_limit_from_environment();
    if (!time_limit) {
        (void)platform::write_stderr("error: " + time_limit.error() + "\n");
        return failure_status;
    }
    // The cases run in a worker process, this one keeps the reports.
    const bool separated = engine::separation_wanted();
    // Start-up step 2 (platform/early_end.hpp): before any thread starts.
    platform::arm_early_end(!separated);
    // A case, or a thread it left running, that calls exit or quick_exit ends
    // the run as a failure, up to the verdict; no end gives success before it.
    engine::ExitGuard exit_guard;

    // Before the reporter and the run state, which point into it, and ended after them.
    engine::RunTable rows(table);
    const bool use_color = cli::use_color(options.color, options.no_capture, platform::stdout_is_terminal());
    std::unique_ptr<report::ReportOutput> output = report::open_stdout_output(use_color);
    report::ReporterSetup setup{
        .format = options.format,
        .use_color = use_color,
        .timing = options.timing,
        .name_width = report::benchmark_name_width(table),
        .multithreaded = worker_count(options) > 1,
    };
    engine::RunState state;
    state.show_output = options.show_output;
    // Outlives the reporter that writes into it.
    report::MemoryOutput junit_document;
    std::unique_ptr<engine::Reporter> console = report::make_run_reporter(setup, *output);
    if (options.xml_output_file) console = report::with_junit_document(std::move(console), junit_document);
    auto reporter = report::with_run_log(std::move(console), options.log_file, report::LogPlace::BeforeReport);
    if (!reporter) return io_error_status(reporter.error());

    // Also uncaptured: the cases' writes then share the reports' ordered path.
    capture::install_stream_capture();
    if (!options.no_capture) capture::pass_capture_to_new_threads();
    capture::FatalFailureHook fatal_hook(!options.no_capture);

    auto started = std::chrono::steady_clock::now();
    engine::RunPlan plan = engine::plan_run(rows, cli::selection_settings(options));
    std::optional<std::uint64_t> seed = engine::shuffle_seed(cli::shuffle_settings(options));

    engine::DriverSettings settings{
        .worker_count = worker_count(options),
        .run_tests = options.run_tests,
        .run_benchmarks = options.run_benchmarks,
        .fail_fast = options.fail_fast,
        .case_settings = {.capture_output = !options.no_capture, .timing = options.timing},
    };
    engine::RunEventHandler handler(*reporter.value(), state);
    bool ended_after_report = false;
    exit_guard.cases_starting();
    platform::IoStatus driven = [&] {
        auto handle = [&](const engine::RunEvent& event) { return handler.handle(event); };
        if (!separated) return engine::drive_run(std::move(plan), seed, settings, handle);
        engine::SeparatedRun outcome =
            engine::drive_separated_run(std::move(plan), seed, settings, time_limit.value(), handle);
        ended_after_report = outcome.ended_after_report;
        return outcome.status;
    }();
    if (!driven) return io_error_status(driven.error());

    auto elapsed = std::chrono::duration_cast<engine::Duration>(std::chrono::steady_clock::now() - started);
    // Unless fail-fast stopped the run early, every case to run reports exactly once.
    const std::uint64_t reported = state.passed + state.failed + state.ignored + state.measured;
    if (!options.fail_fast && reported != state.total)
        engine::raise_fatal("internal error: " + std::to_string(reported) + " of " + std::to_string(state.total) +
                            " cases reported");
    // Only once every case has ended (platform/early_end.hpp).
    if (reported == state.total) {
        platform::end_run_leftovers();
        exit_guard.all_cases_ended();
    }
    engine::before_summary();
    Result<bool, platform::IoError> passed = handler.finish(elapsed);
    if (!passed) return io_error_status(passed.error());
    if (options.xml_output_file)
        if (platform::IoStatus saved = platform::save_whole_file(*options.xml_output_file, junit_document.text());
            !saved)
            return io_error_status(saved.error());
    return exit_guard.verdict(passed.value() && !ended_after_report ? 0 : failure_status);
}

// Where the table of a listing or a run comes from: it points at a table
// that outlives the listing or run, or says why there is none.
using TableSource = std::function<Result<const std::vector<engine::CaseDescriptor>*, std::string>(TableUse)>;

int enter(const std::vector<std::string>& arguments, const TableSource& table_for,
          std::string_view cases_help = cli::attributes_help) {
    // Start-up step 1 (platform/early_end.hpp): first of all.
    platform::claim_standard_outputs();
    // What the program printed before (a static constructor's text, held in
    // the stream's buffer) comes before the help text or the listing, as it
    // comes before a run's reports.
    std::fflush(stdout);
    std::fflush(stderr);

    cli::ParseResult parsed = cli::parse_command_line(arguments, cases_help);
    if (std::holds_alternative<cli::HelpShown>(parsed)) return 0;
    if (const auto* error = std::get_if<cli::CommandLineError>(&parsed)) {
        (void)platform::write_stderr("error: " + error->message + "\n");
        return failure_status;
    }
    if (const auto* failed = std::get_if<cli::WarningNotWritten>(&parsed)) return io_error_status(failed->error);
    cli::RunOptions& options = std::get<cli::RunOptions>(parsed);

    // Before the build system's variables: a suite whose own settings are
    // wrong says so first, whatever else is.
    Result<const std::vector<engine::CaseDescriptor>*, std::string> table =
        table_for(options.list ? TableUse::Listing : TableUse::Run);
    if (!table) {
        (void)platform::write_stderr("error: " + table.error() + "\n");
        return failure_status;
    }

    // What a build system running this program asks through the environment.
    Result<cli::TestProtocol, std::string> protocol = cli::read_test_protocol();
    if (!protocol) {
        (void)platform::write_stderr("error: " + protocol.error() + "\n");
        return failure_status;
    }
    cli::apply_test_protocol(protocol.value(), options);
    // Removed on every return from here on; a process that dies leaves it.
    std::optional<platform::MarkerFile> under_way;
    if (protocol.value().premature_exit_file) {
        auto created = platform::MarkerFile::create(*protocol.value().premature_exit_file);
        if (!created) return io_error_status(created.error());
        under_way.emplace(std::move(created).value());
    }
    if (protocol.value().shard_status_file)
        if (platform::IoStatus touched = platform::touch_file(*protocol.value().shard_status_file); !touched)
            return io_error_status(touched.error());
    return options.list ? list(*table.value(), options) : run(*table.value(), options);
}

void exit_unless_passed(int status) {
    // The run's own end (platform/early_end.hpp) must not win the race with an interruption's.
    platform::yield_to_interruption();
    if (status != 0) engine::exit_after_run(status);
}

}  // namespace

int run_suite_status(const std::vector<std::string>& arguments, const std::vector<engine::CaseDescriptor>& table) {
    return enter(arguments,
                 [&](TableUse) -> Result<const std::vector<engine::CaseDescriptor>*, std::string> { return &table; });
}

int run_suite_status(const std::vector<std::string>& arguments, const TableProvider& provider) {
    return run_suite_status(arguments, provider, cli::attributes_help);
}

int run_suite_status(const std::vector<std::string>& arguments, const TableProvider& provider,
                     std::string_view cases_help) {
    // The run owns the provided table; the listing or run refers to it.
    std::optional<std::vector<engine::CaseDescriptor>> provided;
    return enter(
        arguments,
        [&](TableUse use) -> Result<const std::vector<engine::CaseDescriptor>*, std::string> {
            Result<std::vector<engine::CaseDescriptor>, std::string> made = provider(use);
            if (!made) return Err{std::move(made).error()};
            provided = std::move(made).value();
            return &*provided;
        },
        cases_help);
}

void run_suite(const std::vector<std::string>& arguments, const std::vector<engine::CaseDescriptor>& table) {
    exit_unless_passed(run_suite_status(arguments, table));
}

void run_suite(const std::vector<std::string>& arguments, const TableProvider& provider) {
    exit_unless_passed(run_suite_status(arguments, provider));
}

void run_suite(const std::vector<std::string>& arguments, const TableProvider& provider, std::string_view cases_help) {
    exit_unless_passed(run_suite_status(arguments, provider, cases_help));
}

std::vector<std::string> arguments_of(int argc, char** argv) { return platform::process_arguments(argc, argv); }

}  // namespace runner
