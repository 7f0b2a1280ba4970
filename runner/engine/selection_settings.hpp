#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace runner::engine {

// What happens to cases marked as ignored: reported and not run (Normal), run
// like the others (Include), or the only ones kept, and run (Only).
enum class IgnoredMode { Normal, Include, Only };

// One share of a selection split over `total` runs: case i of the selection,
// counted in name order from 0, belongs to the share whose `index` is
// i % total. The shares of one selection are disjoint and together hold it.
struct Shard {
    std::uint64_t total = 1;
    std::uint64_t index = 0;
};

// What choosing the cases to list or run reads from the command line.
struct SelectionSettings {
    std::vector<std::string> filters;
    bool exact = false;
    std::vector<std::string> skip;
    IgnoredMode ignored_mode = IgnoredMode::Normal;
    bool exclude_should_panic = false;
    // Read by a run only: benchmarks run as benchmarks instead of once as plain cases.
    bool run_benchmarks = false;
    // Applied last, to what the other settings kept; absent keeps it all.
    std::optional<Shard> shard;
};

}  // namespace runner::engine
