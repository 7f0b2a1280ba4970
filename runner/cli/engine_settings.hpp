#pragma once

#include "runner/cli/run_options.hpp"
#include "runner/engine/listing.hpp"
#include "runner/engine/selection_settings.hpp"
#include "runner/engine/shuffle.hpp"

namespace runner::cli {

// The parts of the command line that each step of the engine reads, in the
// engine's own types: the engine never sees RunOptions.
engine::SelectionSettings selection_settings(const RunOptions& options);
engine::ShuffleSettings shuffle_settings(const RunOptions& options);
engine::ListingSettings listing_settings(const RunOptions& options);

}  // namespace runner::cli
