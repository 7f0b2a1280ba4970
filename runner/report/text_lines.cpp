/*
 * Builds report lines as plain strings, each with its own line end, and leaves writing and
 * flushing to the caller.
 */
#include "runner/report/text_lines.hpp"

namespace runner::report {
namespace {

// The driver's fixed warning time; it is not configurable.
constexpr int running_long_seconds = 60;

}  // namespace

std::string discovered_line(const engine::CaseDescriptor& descriptor, std::string_view kind_word) {
    return descriptor.name + ": " + std::string(kind_word) + "\n";
}

std::string run_start_line(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed) {
    // Only a count of 1 takes the singular; an empty run reads "running 0 tests".
    std::string line = "\nrunning " + std::to_string(case_count) + (case_count == 1 ? " test" : " tests");
    // Tests for presence, so a seed of 0 is shown too.
    if (shuffle_seed) line += " (shuffle seed: " + std::to_string(*shuffle_seed) + ")";
    return line + "\n";
}

std::string case_timeout_line(const engine::CaseDescriptor& descriptor) {
    return "test " + descriptor.name + " has been running for over " + std::to_string(running_long_seconds) +
           " seconds\n";
}

}  // namespace runner::report
