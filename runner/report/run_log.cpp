#include "runner/engine/run_log.hpp"

#include "runner/engine/time_display.hpp"
#include "runner/report/bench_samples_text.hpp"

namespace runner::engine {
namespace {

struct OutcomeText {
    const CaseDescriptor& descriptor;

    std::string operator()(const Passed&) const { return "ok"; }
    std::string operator()(const Failed&) const { return "failed"; }
    std::string operator()(const FailedWithMessage& failed) const { return "failed: " + failed.message; }
    std::string operator()(const Ignored&) const {
        return descriptor.ignore_message ? "ignored: " + *descriptor.ignore_message : "ignored";
    }
    std::string operator()(const Measured& measured) const { return report::bench_samples_text(measured.samples); }
    std::string operator()(const TimeLimitExceeded&) const { return "failed (time limit exceeded)"; }
};

}  // namespace

std::string run_log_line(const CaseReport& report) {
    std::string line = std::visit(OutcomeText{report.descriptor}, report.outcome);
    line += " ";
    line += report.descriptor.name;
    if (report.exec_time) line += " <" + case_time_text(*report.exec_time) + ">";
    line += "\n";
    return line;
}

}  // namespace runner::engine
