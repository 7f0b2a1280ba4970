#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runner/engine/reporter.hpp"
#include "runner/platform/output_file.hpp"

namespace runner::report {

using platform::IoError;
using platform::IoStatus;

// The file named by --logfile, fed the same events as the report: a line
// "KIND NAME" per listed case and a run log line per finished case, each
// written as soon as it is known.
class RunLog final : public engine::Reporter {
public:
    explicit RunLog(platform::OutputFile file) : file_(std::move(file)) {}

    IoStatus case_discovered(const engine::CaseDescriptor& descriptor, std::string_view kind_word) override;
    IoStatus case_result(const engine::CaseReport& report, const engine::RunState& state) override;

private:
    platform::OutputFile file_;
};

// The run log line of a finished case: outcome text, the name, the execution
// time when there is one, and a line feed.
std::string run_log_line(const engine::CaseReport& report);

// Where the log stands among the consumers of an event: a run logs a case
// before reporting it, a listing after listing it.
enum class LogPlace { BeforeReport, AfterReport };

// `reporter` alone when no log is named; otherwise the log file, created or
// emptied now, and `reporter` as one reporter. The file's creation error is
// the answer when it cannot be created.
Result<std::unique_ptr<engine::Reporter>, IoError> with_run_log(std::unique_ptr<engine::Reporter> reporter,
                                                                const std::optional<std::string>& log_path,
                                                                LogPlace place);

}  // namespace runner::report
