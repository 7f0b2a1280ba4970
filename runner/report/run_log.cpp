/*
 * Writes a plain text line per listed or finished case to a file, and joins that log to a
 * reporter. with_run_log opens the file and puts a RunLog and the reporter into one ReporterTee.
 * The tee stops at the first error, so the order of adding decides both who sees an event first
 * and who misses it when the other fails.
 */
#include "runner/report/run_log.hpp"

#include "runner/report/human_text.hpp"
#include "runner/report/reporter_tee.hpp"
#include "runner/report/time_text.hpp"

namespace runner::report {
namespace {

// Visitor giving the outcome part of a log line. It keeps a reference to the descriptor, needed to
// look up an ignored case's reason, so it must not outlive that descriptor.
struct OutcomeText {
    const engine::CaseDescriptor& descriptor;

    std::string operator()(const engine::Passed&) const { return "ok"; }
    std::string operator()(const engine::Failed&) const { return "failed"; }
    std::string operator()(const engine::FailedWithMessage& failed) const { return "failed: " + failed.message; }
    std::string operator()(const engine::Ignored& ignored) const {
        const auto& reason = engine::ignore_reason(ignored, descriptor);
        return reason ? "ignored: " + *reason : "ignored";
    }
    std::string operator()(const engine::Measured& measured) const { return bench_samples_text(measured.samples); }
    std::string operator()(const engine::TimeLimitExceeded&) const { return "failed (time limit exceeded)"; }
};

}  // namespace

IoStatus RunLog::case_discovered(const engine::CaseDescriptor& descriptor, std::string_view kind_word) {
    return file_.write(std::string(kind_word) + " " + descriptor.name + "\n");
}

IoStatus RunLog::case_result(const engine::CaseReport& report, const engine::RunState& /*state*/) {
    return file_.write(run_log_line(report));
}

std::string run_log_line(const engine::CaseReport& report) {
    // A case "a::b" ignored for the reason "slow", with no time, gives "ignored: slow a::b\n".
    std::string line = std::visit(OutcomeText{*report.descriptor}, report.outcome);
    line += " ";
    line += report.descriptor->name;
    if (report.exec_time) line += " <" + case_time_text(*report.exec_time) + ">";
    line += "\n";
    return line;
}

Result<std::unique_ptr<engine::Reporter>, IoError> with_run_log(std::unique_ptr<engine::Reporter> reporter,
                                                                const std::optional<std::string>& log_path,
                                                                LogPlace place) {
    if (!log_path) return reporter;
    auto created = platform::OutputFile::create(*log_path);
    // The reporter was taken by value and is destroyed on this path; the caller is left with only
    // the error.
    if (!created) return Err{std::move(created).error()};
    auto log = std::make_unique<RunLog>(std::move(created).value());
    auto tee = std::make_unique<ReporterTee>();
    if (place == LogPlace::BeforeReport) tee->add(std::move(log));
    tee->add(std::move(reporter));
    if (place == LogPlace::AfterReport) tee->add(std::move(log));
    return std::unique_ptr<engine::Reporter>(std::move(tee));
}

}  // namespace runner::report
