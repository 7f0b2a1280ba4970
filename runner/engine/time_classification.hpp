#pragma once

#include "runner/engine/case_descriptor.hpp"
#include "runner/engine/case_outcome.hpp"
#include "runner/engine/time_limits.hpp"

namespace runner::engine {

// The limits that apply to a kind of case; unknown cases get fixed generous ones.
TimeLimits limits_for(const TimingOptions& timing, CaseKind kind);
// Whether `time` reached the warn, or the critical, limit of its kind of case.
bool is_warn_time(const TimingOptions& timing, CaseKind kind, Duration time);
bool is_critical_time(const TimingOptions& timing, CaseKind kind, Duration time);

}  // namespace runner::engine
