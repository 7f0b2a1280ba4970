#pragma once

#include <string>
#include <vector>

#include "runner/engine/reporter.hpp"
#include "runner/report/report_output.hpp"

namespace runner::report {

// One finished case, kept until the document is written.
struct JunitEntry {
    engine::CaseDescriptor descriptor;
    engine::CaseOutcome outcome;
    engine::Duration duration{0};  // zero when the case was not timed
    std::string output;
};

// The classname and name attributes of a case's element.
struct JunitNames {
    std::string class_name;
    std::string test_name;
};

// Integration cases are classed "integration" under their whole name. Unit
// cases are classed by the path before their last "::" ("unit" when there is
// none), documentation cases "doctest", cases of unknown kind "test".
JunitNames junit_names(const engine::CaseDescriptor& descriptor);

// Reports a run as one JUnit XML document on a single line. The declaration
// goes out when the run starts; results are kept and the rest of the document
// is written when the run ends, so nothing else can land inside it. Listings
// never come here: they use the pretty lister.
class JunitReporter final : public engine::Reporter {
public:
    explicit JunitReporter(ReportOutput& output) : output_(output) {}

    IoStatus discovery_start() override;
    IoStatus case_discovered(const engine::CaseDescriptor& descriptor, std::string_view kind_word) override;
    IoStatus discovery_finish(const engine::ListingState& state) override;
    IoStatus run_start(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed) override;
    IoStatus case_start(const engine::CaseDescriptor& descriptor) override;
    IoStatus case_timeout(const engine::CaseDescriptor& descriptor) override;
    IoStatus case_result(const engine::CaseDescriptor& descriptor, const engine::CaseOutcome& outcome,
                         std::optional<engine::Duration> exec_time, std::string_view output,
                         const engine::RunState& state) override;
    Result<bool, IoError> run_finish(const engine::RunState& state) override;
    IoStatus merged_doctest_times(double total_seconds, double compilation_seconds) override;

private:
    // One piece of the document, in one write; a piece never holds a line break.
    IoStatus write_fragment(std::string_view fragment);

    ReportOutput& output_;
    std::vector<JunitEntry> entries_;
};

}  // namespace runner::report
