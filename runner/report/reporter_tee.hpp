#pragma once

#include <memory>
#include <vector>

#include "runner/engine/reporter.hpp"

namespace runner::report {

using platform::IoError;
using platform::IoStatus;

// Several reporters as one: each event goes to every reporter in the order
// they were added, and the first error ends the event there, so a later
// reporter never sees an event an earlier one failed on.
class ReporterTee final : public engine::Reporter {
public:
    void add(std::unique_ptr<engine::Reporter> reporter) { reporters_.push_back(std::move(reporter)); }

    IoStatus discovery_start() override;
    IoStatus case_discovered(const engine::CaseDescriptor& descriptor, std::string_view kind_word) override;
    IoStatus discovery_finish(const engine::ListingState& state) override;
    IoStatus run_start(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed) override;
    IoStatus case_start(const engine::CaseDescriptor& descriptor) override;
    IoStatus case_timeout(const engine::CaseDescriptor& descriptor) override;
    IoStatus case_result(const engine::CaseReport& report, const engine::RunState& state) override;
    // Answers that the run passed only when every reporter does.
    Result<bool, IoError> run_finish(const engine::RunState& state) override;
    IoStatus merged_doctest_times(double total_seconds, double compilation_seconds) override;

private:
    template <typename Call>
    IoStatus each(const Call& call);

    std::vector<std::unique_ptr<engine::Reporter>> reporters_;
};

}  // namespace runner::report
