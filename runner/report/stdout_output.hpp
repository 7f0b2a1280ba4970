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

// Standard output as the reports' output. With `colored`, from the
// process's environment: a TerminfoTerminal over StdoutOutput; on Windows else
// a ConsoleTerminal; elsewhere else the plain StdoutOutput. Without, the plain
// StdoutOutput, and no terminal description is read: reporters that use no
// colours write the same bytes to either.
std::unique_ptr<ReportOutput> open_stdout_output(bool colored);

}  // namespace runner::report
