#pragma once

#include <memory>

#include "runner/report/report_output.hpp"

namespace runner::report {

// Standard output as a plain stream, on the same ordered path as the cases'
// uncaptured writes, so that these appear between the report lines where they
// were written. Line-buffered: flush() sends a partial line.
class StdoutOutput final : public ReportOutput {
public:
    IoStatus write(std::string_view bytes) override;
    IoStatus flush() override;
};

// Standard output as the reports' output, from the process's environment:
// a TerminfoTerminal over StdoutOutput; on Windows else a ConsoleTerminal;
// elsewhere else the plain StdoutOutput.
std::unique_ptr<ReportOutput> open_stdout_output();

}  // namespace runner::report
