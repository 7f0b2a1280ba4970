#include "runner/engine/listing.hpp"

#include <string_view>

#include "runner/engine/selection.hpp"

namespace runner::engine {

platform::IoStatus list_cases(const std::vector<CaseDescriptor>& table, const ListingSettings& settings,
                              Reporter& reporter) {
    // Copies only the rows whose ignore flag the selection clears, so that a
    // listing of many cases holds no copy of the suite's table.
    RunTable rows(table);
    if (auto status = reporter.discovery_start(); !status) return status;
    ListingState state;
    // A listing shows the selection only: benchmarks keep their kind, and
    // neither the shuffle nor the worker count plays a part.
    auto listed = for_each_selected(rows, settings.selection, /*benchmarks_as_cases=*/false,
                                    [&](const CaseDescriptor& descriptor) -> platform::IoStatus {
                                        std::string_view kind_word = descriptor.is_benchmark() ? "benchmark" : "test";
                                        if (descriptor.is_benchmark())
                                            ++state.benchmarks;
                                        else
                                            ++state.tests;
                                        if (descriptor.ignore) ++state.ignored;
                                        return reporter.case_discovered(descriptor, kind_word);
                                    });
    if (!listed) return listed;
    return reporter.discovery_finish(state);
}

}  // namespace runner::engine
