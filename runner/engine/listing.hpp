#pragma once

#include <vector>

#include "runner/cli/run_options.hpp"
#include "runner/engine/case_descriptor.hpp"
#include "runner/engine/reporter.hpp"
#include "runner/platform/io_error.hpp"

namespace runner::engine {

// Lists the cases that `options` select from `table`, in table order, through
// `reporter`. The first failed write ends the listing with its error.
platform::IoStatus list_cases(const std::vector<CaseDescriptor>& table, const cli::RunOptions& options,
                              Reporter& reporter);

}  // namespace runner::engine
