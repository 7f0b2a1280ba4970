/*
 * Builds the warn and critical limits of a run and judges measured times against them.
 * read_timing_options starts from the built-in limits and replaces those whose variable is set,
 * using parse_time_limits, whose error ends the run. The result is a plain value with no shared
 * state: callers pass it back to is_warn_time and is_critical_time, which both choose their limits
 * through limits_for.
 */
#include "runner/engine/timing.hpp"

#include <cstdint>
#include <optional>

#include "runner/engine/fatal_failure.hpp"
#include "runner/platform/environment.hpp"
#include "runner/vocabulary/unsigned_decimal.hpp"

namespace runner::engine {
namespace {

// Durations are held in signed 64-bit nanoseconds, which end after about 292
// years; a limit beyond that is as good as none and stays at the largest duration.
Duration milliseconds_duration(std::uint64_t milliseconds) {
    constexpr auto max_milliseconds = static_cast<std::uint64_t>(Duration::max().count() / 1'000'000);
    // Tested before the conversion, whose multiplication to nanoseconds would overflow:
    // 9223372036854 still converts, 9223372036855 becomes the largest duration.
    if (milliseconds > max_milliseconds) return Duration::max();
    return std::chrono::milliseconds(static_cast<std::int64_t>(milliseconds));
}

}  // namespace

Result<TimeLimits, std::string> parse_time_limits(std::string_view variable, std::string_view value) {
    std::size_t comma = value.find(',');
    if (comma == std::string_view::npos) {
        return Err{"Duration variable " + std::string(variable) +
                   " expected to have 2 numbers separated by comma, but got " + std::string(value)};
    }
    std::uint64_t numbers[2] = {};
    std::string_view parts[2] = {value.substr(0, comma), value.substr(comma + 1)};
    for (std::size_t i = 0; i < 2; ++i) {
        auto number = parse_unsigned_decimal(parts[i]);
        if (!number) {
            return Err{"Duration value in variable " + std::string(variable) + " is expected to be a number, but got " +
                       std::string(parts[i])};
        }
        numbers[i] = number.value();
    }
    // Compared as read, before the cap. Capping keeps the order, so warn <= critical also holds
    // for the durations: "50,50" passes, "100,50" is refused.
    if (numbers[0] > numbers[1])
        return Err{std::string("Test execution warn time should be less or equal to the critical time")};
    return TimeLimits{milliseconds_duration(numbers[0]), milliseconds_duration(numbers[1])};
}

TimingOptions read_timing_options(bool enforce) {
    TimingOptions timing;
    timing.enforce = enforce;
    struct Override {
        std::string_view variable;
        TimeLimits& limits;
    };
    // Each entry is a copy, but its `limits` refers into `timing`, so the assignment below changes
    // the options that are returned.
    for (Override entry :
         {Override{"TEST_TIME_UNIT", timing.unit}, Override{"TEST_TIME_INTEGRATION", timing.integration},
          Override{"TEST_TIME_DOCTEST", timing.doctest}}) {
        std::optional<std::string> value = platform::env_text(entry.variable);
        if (!value) continue;
        auto limits = parse_time_limits(entry.variable, *value);
        if (!limits) raise_fatal(std::move(limits).error());
        entry.limits = limits.value();
    }
    return timing;
}

TimeLimits limits_for(const TimingOptions& timing, CaseKind kind) {
    switch (kind) {
        case CaseKind::Unit: return timing.unit;
        case CaseKind::Integration: return timing.integration;
        case CaseKind::Documentation: return timing.doctest;
        case CaseKind::Unknown: break;
    }
    // Reached by Unknown, and by a value that is no enumerator.
    return TimeLimits{std::chrono::seconds(60), std::chrono::seconds(120)};
}

bool is_warn_time(const TimingOptions& timing, CaseKind kind, Duration time) {
    return time >= limits_for(timing, kind).warn;
}

// As warn <= critical, a time that is critical is a warn time too: with the default unit limits,
// 100 ms is both.
bool is_critical_time(const TimingOptions& timing, CaseKind kind, Duration time) {
    return time >= limits_for(timing, kind).critical;
}

}  // namespace runner::engine
