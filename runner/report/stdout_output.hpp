#pragma once

#include <memory>

#include "runner/report/report_output.hpp"

namespace runner::report {

// Standard output as a plain stream. Every write goes straight to the file
// descriptor, so nothing waits in a buffer and a failed write is seen at once.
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
