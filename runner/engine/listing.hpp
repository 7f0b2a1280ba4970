#pragma once

#include <vector>

#include "runner/engine/case_descriptor.hpp"
#include "runner/engine/reporter.hpp"
#include "runner/engine/selection_settings.hpp"
#include "runner/platform/io_error.hpp"

namespace runner::engine {

// What a listing reads from the command line.
struct ListingSettings {
    SelectionSettings selection;
};

// Lists the cases that `settings` select from `table`, in table order, through
// `reporter`. The first failed write ends the listing with its error.
platform::IoStatus list_cases(const std::vector<CaseDescriptor>& table, const ListingSettings& settings,
                              Reporter& reporter);

}  // namespace runner::engine
