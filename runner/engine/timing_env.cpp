#include "runner/engine/timing_env.hpp"

namespace runner::engine {

// Placeholder until the environment overrides land: the default limits.
TimingOptions read_timing_options(bool enforce) {
    TimingOptions timing;
    timing.enforce = enforce;
    return timing;
}

}  // namespace runner::engine
