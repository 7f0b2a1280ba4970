#include "runner/engine/listing.hpp"

#include <string_view>

#include "runner/engine/selection.hpp"

namespace runner::engine {

platform::IoStatus list_cases(const std::vector<CaseDescriptor>& table, const ListingSettings& settings,
                              Reporter& reporter) {
    if (auto status = reporter.discovery_start(); !status) return status;
    ListingState state;
    // A listing shows the selection only: benchmarks keep their kind, and
    // neither the shuffle nor the worker count plays a part.
    for (const CaseDescriptor& descriptor : select_cases(table, settings.selection)) {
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
