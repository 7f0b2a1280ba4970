/*
 * Formats the two durations of a documentation run as one line, rounding each to hundredths of a
 * second.
 */
#include "runner/report/doctest_times.hpp"

#include <charconv>

namespace runner::report {
namespace {

std::string two_decimals(double value) {
    // Large enough for the longest fixed-point double.
    char text[400];
    // std::to_chars ignores the locale, so the decimal separator is a point everywhere: 1.5
    // becomes 1.50.
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    if (error != std::errc()) return "?";
    return std::string(text, end);
}

}  // namespace

std::string doctest_times_line(double total_seconds, double compilation_seconds) {
    return "all doctests ran in " + two_decimals(total_seconds) + "s; merged doctests compilation took " +
           two_decimals(compilation_seconds) + "s\n";
}

}  // namespace runner::report
