/*
 * Turns durations and numbers into text with std::to_chars, which ignores the locale, so the
 * decimal separator does not vary.
 */
#include "runner/report/time_text.hpp"

#include <charconv>
#include <cstdio>

namespace runner::report {

// Splitting before the conversion keeps the whole seconds exact where a large nanosecond count
// would be rounded as a double: 1'500'000'000 gives 1 + 0.5.
double seconds_of(engine::Duration duration) {
    auto whole = duration.count() / 1'000'000'000;
    auto nanos = duration.count() % 1'000'000'000;
    return static_cast<double>(whole) + static_cast<double>(nanos) / 1e9;
}

namespace {

std::string fixed(double value, int decimals) {
    char text[64];
    // to_chars writes no terminating null, so the end it returns bounds the string.
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return "?";
    return std::string(text, end) + "s";
}

}  // namespace

std::string case_time_text(engine::Duration duration) { return fixed(seconds_of(duration), 3); }

std::string run_time_text(engine::Duration duration) { return fixed(seconds_of(duration), 2); }

std::string shortest_decimal(double value) {
    // Fixed format without a precision is the shortest text that round-trips.
    char text[400];
    // The largest double has 309 digits before the point, which the buffer holds.
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (error != std::errc()) return "0";
    return std::string(text, end);
}

}  // namespace runner::report
