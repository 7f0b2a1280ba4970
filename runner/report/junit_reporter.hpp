#pragma once

#include <string>
#include <vector>

#include "runner/engine/reporter.hpp"
#include "runner/report/report_output.hpp"

namespace runner::report {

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

    IoStatus run_start(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed) override;
    IoStatus case_result(const engine::CaseReport& report, const engine::RunState& state) override;
    Result<bool, IoError> run_finish(const engine::RunState& state) override;
    IoStatus merged_doctest_times(double total_seconds, double compilation_seconds) override;

private:
    // One piece of the document, in one write; a piece never holds a line break.
    IoStatus write_fragment(std::string_view fragment);

    ReportOutput& output_;
    std::vector<engine::CaseReport> reports_;  // finished cases, kept until the document is written
};

}  // namespace runner::report
