#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "runner/engine/case_outcome.hpp"

namespace runner::engine {

// What the run driver tells its event handler, in this order within a run.
struct FilteredOut {
    std::uint64_t count = 0;
};
struct RunStarting {
    std::uint64_t count = 0;
    std::optional<std::uint64_t> shuffle_seed;
};
// The descriptors are rows of the run's RunTable (runner/engine/selection.hpp).
struct CaseStarting {
    const CaseDescriptor* descriptor = nullptr;
};
struct CaseRunningLong {
    const CaseDescriptor* descriptor = nullptr;
};
struct CaseFinished {
    CaseReport report;
};

using RunEvent = std::variant<FilteredOut, RunStarting, CaseStarting, CaseRunningLong, CaseFinished>;

}  // namespace runner::engine
