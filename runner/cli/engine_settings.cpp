/*
 * Copies fields of the parsed command line into the settings types of the engine, by value, so the
 * results do not depend on the RunOptions they came from.
 */
#include "runner/cli/engine_settings.hpp"

namespace runner::cli {

engine::SelectionSettings selection_settings(const RunOptions& options) {
    return engine::SelectionSettings{
        .filters = options.filters,
        .exact = options.exact,
        .skip = options.skip,
        .ignored_mode = options.ignored_mode,
        .exclude_should_panic = options.exclude_should_panic,
        .run_benchmarks = options.run_benchmarks,
        .shard = options.shard,
    };
}

engine::ShuffleSettings shuffle_settings(const RunOptions& options) {
    return engine::ShuffleSettings{.shuffle = options.shuffle, .seed = options.shuffle_seed};
}

// Built on selection_settings, so a listing gets the same filters and shard as a run.
engine::ListingSettings listing_settings(const RunOptions& options) {
    return engine::ListingSettings{.selection = selection_settings(options)};
}

}  // namespace runner::cli
