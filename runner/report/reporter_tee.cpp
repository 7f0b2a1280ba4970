/*
 * Passes events on to the reporters that the tee owns. Apart from run_finish, the events go
 * through the each helper, which runs a lambda once per reporter and stops at the first error.
 * With no reporter added, those events succeed and run_finish answers true. Reporters are
 * dereferenced unchecked, so a null one must not be added.
 */
#include "runner/report/reporter_tee.hpp"

namespace runner::report {

// The callable is used only until this returns, so the callers' lambdas may capture their
// arguments by reference.
template <typename Call>
IoStatus ReporterTee::each(const Call& call) {
    for (const auto& reporter : reporters_) {
        if (IoStatus status = call(*reporter); !status) return status;
    }
    return {};
}

IoStatus ReporterTee::discovery_start() {
    return each([&](engine::Reporter& reporter) { return reporter.discovery_start(); });
}

IoStatus ReporterTee::case_discovered(const engine::CaseDescriptor& descriptor, std::string_view kind_word) {
    return each([&](engine::Reporter& reporter) { return reporter.case_discovered(descriptor, kind_word); });
}

IoStatus ReporterTee::discovery_finish(const engine::ListingState& state) {
    return each([&](engine::Reporter& reporter) { return reporter.discovery_finish(state); });
}

IoStatus ReporterTee::run_start(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed) {
    return each([&](engine::Reporter& reporter) { return reporter.run_start(case_count, shuffle_seed); });
}

IoStatus ReporterTee::case_start(const engine::CaseDescriptor& descriptor) {
    return each([&](engine::Reporter& reporter) { return reporter.case_start(descriptor); });
}

IoStatus ReporterTee::case_timeout(const engine::CaseDescriptor& descriptor) {
    return each([&](engine::Reporter& reporter) { return reporter.case_timeout(descriptor); });
}

IoStatus ReporterTee::case_result(const engine::CaseReport& report, const engine::RunState& state) {
    return each([&](engine::Reporter& reporter) { return reporter.case_result(report, state); });
}

Result<bool, IoError> ReporterTee::run_finish(const engine::RunState& state) {
    bool passed = true;
    for (const auto& reporter : reporters_) {
        Result<bool, IoError> answer = reporter->run_finish(state);
        if (!answer) return answer;
        // The reporter has already run by now, so an earlier false does not keep later ones from
        // finishing: answers of false and true still call both and give false.
        passed = passed && answer.value();
    }
    return passed;
}

IoStatus ReporterTee::merged_doctest_times(double total_seconds, double compilation_seconds) {
    return each(
        [&](engine::Reporter& reporter) { return reporter.merged_doctest_times(total_seconds, compilation_seconds); });
}

}  // namespace runner::report
