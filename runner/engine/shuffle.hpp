#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "runner/engine/selection.hpp"

namespace runner::engine {

// What the run's start order reads from the command line.
struct ShuffleSettings {
    bool shuffle = false;
    std::optional<std::uint64_t> seed;
};

// The run's shuffle seed: the given one, else the wall clock's when shuffling
// is asked for, else none. A clock before 1970 is a fatal runner failure.
std::optional<std::uint64_t> shuffle_seed(const ShuffleSettings& settings);

// Nanoseconds since 1970-01-01 UTC, wrapped to 64 bits; a reading before 1970
// is a fatal runner failure.
std::uint64_t seed_from_clock(std::chrono::system_clock::time_point now);

// Permutes `cases` in place; the same seed and names always give the same order.
void shuffle_cases(std::uint64_t seed, std::vector<RunCase>& cases);

// The hash of the names of `cases`, in order, that ties a seed's permutation
// to the set of cases it was made for.
std::uint64_t name_list_digest(const std::vector<RunCase>& cases);

// One step of the shuffle's generator: the next state after `state`.
std::uint64_t next_shuffle_state(std::uint64_t state, std::uint64_t digest);

}  // namespace runner::engine
