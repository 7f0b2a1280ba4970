#include "runner/report/bench_samples_text.hpp"

#include <cctype>
#include <charconv>

namespace runner::report {
namespace {

constexpr std::size_t median_field_width = 14;
constexpr std::size_t group_separators = 3;  // below 10^9, 10^6 and 10^3

}  // namespace

std::string grouped_nanoseconds(double value) {
    // Rounding the whole value before grouping keeps a carry out of the
    // hundredths in the right group: 1999.996 reads 2,000.00, not 1,1000.00.
    char digits[400];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    if (error != std::errc()) return "?";
    std::string text(digits, end);
    // A negative or non-finite figure is shown as it is, without groups.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return text;

    std::size_t integer_digits = text.find('.');
    if (integer_digits == std::string::npos) integer_digits = text.size();
    for (std::size_t separators = 1; separators <= group_separators && integer_digits > 3 * separators;
         ++separators) {
        text.insert(integer_digits - 3 * separators, ",");
    }
    return text;
}

std::string bench_samples_text(const engine::BenchSamples& samples) {
    std::string median = grouped_nanoseconds(samples.median);
    std::string text;
    if (median.size() < median_field_width) text.append(median_field_width - median.size(), ' ');
    text += median;
    text += " ns/iter (+/- ";
    text += grouped_nanoseconds(samples.spread());
    text += ")";
    if (samples.mb_per_second != 0) {
        text += " = ";
        text += std::to_string(samples.mb_per_second);
        text += " MB/s";
    }
    return text;
}

}  // namespace runner::report
