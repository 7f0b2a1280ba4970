// The print operations as cases of a suite, one case per operation: each
// records its answer, its errno and what reached its captured output as a
// line of the file that PRINT_OPERATIONS_RECORD names. The operations on
// standard error on /dev/full run uncaptured, and record no bytes.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/capture/capture.hpp"
#include "runner/runner.hpp"
#include "tests/runner/capture/print_operations.hpp"

namespace {

using print_operations::Operation;
using print_operations::Setting;

std::vector<runner::TableRow<const Operation*>> rows_of(Setting setting) {
    std::vector<runner::TableRow<const Operation*>> rows;
    for (const Operation& operation : print_operations::operations)
        if (operation.setting == setting)
            rows.push_back(
                runner::engine::table_row(operation.name, runner::SourceLocation::current(), 0, 0, &operation));
    return rows;
}

const std::vector<runner::TableRow<const Operation*>> captured_rows = rows_of(Setting::Captured);
const std::vector<runner::TableRow<const Operation*>> uncaptured_rows = rows_of(Setting::ErrorToFullUncaptured);

void measure(const Operation& operation) {
    errno = print_operations::errno_before;
    const long answer = operation.run();
    const int error = errno;
    std::fflush(stdout);
    std::fflush(stderr);
    std::shared_ptr<runner::capture::CaptureBuffer> capture = runner::capture::current_capture();
    const std::string line = print_operations::record_line(
        operation.name, print_operations::describe(answer, error, capture ? capture->contents() : std::string()));
    const char* record = std::getenv("PRINT_OPERATIONS_RECORD");
    RUNNER_ASSERT(record != nullptr, "PRINT_OPERATIONS_RECORD names the record file");
    const int file = ::open(record, O_WRONLY | O_APPEND | O_CREAT, 0600);
    RUNNER_ASSERT(file >= 0, "the record file opens");
    const bool written = ::write(file, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(file);
    RUNNER_ASSERT(written, "the record line is written");
}

}  // namespace

RUNNER_TABLE_CASE(print_operation, captured_rows) { measure(*row); }

RUNNER_TABLE_CASE(uncaptured_operation, uncaptured_rows) { measure(*row); }
