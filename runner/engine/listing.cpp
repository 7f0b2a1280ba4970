#include "runner/engine/listing.hpp"

#include <deque>
#include <string_view>

#include "runner/engine/selection.hpp"

namespace runner::engine {

platform::IoStatus list_cases(const std::vector<CaseDescriptor>& table, const ListingSettings& settings,
                              Reporter& reporter) {
    if (auto status = reporter.discovery_start(); !status) return status;
    ListingState state;
    // The rows whose ignore flag the selection clears, copied one by one, so
    // that a listing of many cases holds no copy of the table. A deque keeps
    // each row in place for a reporter that keeps it until the listing ends.
    std::deque<CaseDescriptor> changed_rows;
    // A listing shows the selection only: benchmarks keep their kind, and
    // neither the shuffle nor the worker count plays a part.
    for (const CaseDescriptor& row : table) {
        if (!is_selected(row, settings.selection)) continue;
        const CaseDescriptor* listed = &row;
        if (clears_ignore(row, settings.selection)) {
            CaseDescriptor& changed = changed_rows.emplace_back(row);
            changed.ignore = false;
            listed = &changed;
        }
        const CaseDescriptor& descriptor = *listed;
        std::string_view kind_word = descriptor.is_benchmark() ? "benchmark" : "test";
        if (descriptor.is_benchmark())
            ++state.benchmarks;
        else
            ++state.tests;
        if (descriptor.ignore) ++state.ignored;
        if (auto status = reporter.case_discovered(descriptor, kind_word); !status) return status;
    }
    return reporter.discovery_finish(state);
}

}  // namespace runner::engine
