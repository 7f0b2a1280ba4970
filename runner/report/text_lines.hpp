#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runner/engine/case_descriptor.hpp"
#include "runner/engine/run_state.hpp"

namespace runner::report {

// Lines that the pretty and terse reports write alike.

// "NAME: KIND\n", one listed case.
std::string discovered_line(const engine::CaseDescriptor& descriptor, std::string_view kind_word);

// "\nrunning N tests\n", with " (shuffle seed: S)" before the line end when the order is shuffled.
std::string run_start_line(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed);

// The warning for a case that has run for over a minute; the name is never padded.
std::string case_timeout_line(const engine::CaseDescriptor& descriptor);

}  // namespace runner::report
