/*
 * Maps a case's kind to its pair of limits and tests a measured time against one of them; a time
 * equal to the limit counts as having reached it.
 */
#include "runner/engine/time_classification.hpp"

namespace runner::engine {

TimeLimits limits_for(const TimingOptions& timing, CaseKind kind) {
    switch (kind) {
        case CaseKind::Unit: return timing.unit;
        case CaseKind::Integration: return timing.integration;
        case CaseKind::Documentation: return timing.doctest;
        case CaseKind::Unknown: break;
    }
    // This pair stays fixed whatever `timing` holds.
    return TimeLimits{std::chrono::seconds(60), std::chrono::seconds(120)};
}

bool is_warn_time(const TimingOptions& timing, CaseKind kind, Duration time) {
    return time >= limits_for(timing, kind).warn;
}

bool is_critical_time(const TimingOptions& timing, CaseKind kind, Duration time) {
    return time >= limits_for(timing, kind).critical;
}

}  // namespace runner::engine
