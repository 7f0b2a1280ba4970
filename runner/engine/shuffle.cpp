/*
 * Turns a seed into a repeatable order of cases. The seed is either given or taken from the clock;
 * the names are hashed once in their incoming order, and that digest enters each step of the
 * generator whose states pick the swaps. The result therefore depends on the incoming order too,
 * so the list must arrive in the same order for a seed to reproduce a run.
 */
#include "runner/engine/shuffle.hpp"

#include <string>
#include <utility>

#include "runner/engine/fatal_failure.hpp"
#include "runner/vocabulary/siphash.hpp"

namespace runner::engine {

std::uint64_t seed_from_clock(std::chrono::system_clock::time_point now) {
    auto since_epoch = now.time_since_epoch();
    if (since_epoch < std::chrono::system_clock::duration::zero()) {
        auto before = std::chrono::duration_cast<std::chrono::nanoseconds>(-since_epoch).count();
        raise_fatal("Failed to get system time: the clock reads " + std::to_string(before) +
                    " ns before 1970-01-01 00:00:00 UTC");
    }
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
    // Unsigned arithmetic wraps modulo 2^64, which is the reduction wanted.
    return static_cast<std::uint64_t>(seconds.count()) * 1'000'000'000ULL +
           static_cast<std::uint64_t>(nanoseconds.count());
}

std::optional<std::uint64_t> shuffle_seed(const ShuffleSettings& settings) {
    // A given seed is returned even when `shuffle` is false.
    if (settings.seed) return settings.seed;
    if (settings.shuffle) return seed_from_clock(std::chrono::system_clock::now());
    return std::nullopt;
}

std::uint64_t name_list_digest(const std::vector<RunCase>& cases) {
    std::string bytes;
    append_le64(bytes, cases.size());
    for (const RunCase& run_case : cases) {
        append_le64(bytes, 2);
        bytes += run_case.descriptor->name;
        // Ends the name, so that "ab","c" and "a","bc" feed different bytes to the hash.
        bytes.push_back(static_cast<char>(0xff));
        append_le64(bytes, 0);
    }
    return sip_hash_1_3(bytes);
}

std::uint64_t next_shuffle_state(std::uint64_t state, std::uint64_t digest) {
    std::string bytes;
    append_le64(bytes, state);
    append_le64(bytes, digest);
    return sip_hash_1_3(bytes);
}

void shuffle_cases(std::uint64_t seed, std::vector<RunCase>& cases) {
    // Taken before the loop, because the swaps change the order that the digest covers.
    const std::uint64_t digest = name_list_digest(cases);
    std::uint64_t state = seed;
    const std::size_t n = cases.size();
    for (std::size_t i = 0; i < n; ++i) {
        state = next_shuffle_state(state, digest);
        // Picks from the places not yet settled: with n = 4, i = 1 and state 11, 11 % 3 = 2 gives
        // j = 3.
        std::size_t j = i + static_cast<std::size_t>(state % (n - i));
        if (j != i) std::swap(cases[i], cases[j]);
    }
}

}  // namespace runner::engine
