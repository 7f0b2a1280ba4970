/*
 * Checks the text of a benchmark result, from single figures up to the whole line. The first table
 * covers grouped_nanoseconds, which rounds to two decimals and separates thousands; the second
 * covers bench_samples_text, whose median and spread appear in that same grouped form. Both tables
 * compare exact strings, spaces included.
 */
#include "runner/report/bench_samples_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runner::report {
namespace {

struct GroupingCase {
    double value;
    std::string text;
    const char* why;
};

// The two rounding rows fix the order of work: round first, then split. Splitting 1999.996 first
// would give 1 and 999.996, and the rest would then round to a four-digit 1000.00. Above 10^9 no
// further separator is added, so 1.5 million million starts with 1500.
TEST(GroupedNanoseconds, GroupsThreeDigitsBelowTenToTheNine) {
    const std::vector<GroupingCase> cases = {
        {0, "0.00", "zero still has two decimals"},
        {5.25, "5.25", "no group below a thousand"},
        {999.99, "999.99", "largest value without a group"},
        {1000, "1,000.00", "first group; the rest padded to six characters"},
        {1000.5, "1,000.50", "decimals after a group"},
        {1005.25, "1,005.25", "inner group keeps its leading zeros"},
        {1000000, "1,000,000.00", "two groups, the middle one all zeros"},
        {1001001.5, "1,001,001.50", "every group zero-padded"},
        {1234567891.5, "1,234,567,891.50", "three groups"},
        {1500000000000, "1500,000,000,000.00", "digits above 10^9 stay in one group"},
        {999.996, "1,000.00", "rounding up to a thousand moves the carry into a group"},
        {1999.996, "2,000.00", "the carry reaches the group above"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grouped_nanoseconds(c.value), c.text) << c.why;
    }
}

struct SamplesCase {
    engine::BenchSamples samples;
    std::string text;
    const char* why;
};

// The spread is the third figure minus the second: 1900.75 - 900 gives 1,000.75. The median is
// padded on the left to 14 characters, so "5.25" gets ten spaces, while the 17 characters of
// 12,345,678,901.25 are printed in full. The last figure adds the MB/s part only when it is not 0.
TEST(BenchSamplesText, AlignsMedianAndAddsThroughputOnlyWhenMeasured) {
    const std::vector<SamplesCase> cases = {
        {{5.25, 5, 6, 0, 0}, "          5.25 ns/iter (+/- 1.00)", "median right-aligned in 14 characters"},
        {{1000.5, 900, 1900.75, 0, 0}, "      1,000.50 ns/iter (+/- 1,000.75)", "both figures grouped"},
        {{1000.5, 1000.5, 1000.5, 0, 250}, "      1,000.50 ns/iter (+/- 0.00) = 250 MB/s", "throughput when not 0"},
        {{12345678901.25, 0, 0, 0, 0}, "12,345,678,901.25 ns/iter (+/- 0.00)", "a wider median is not cut"},
        {{123456789.5, 0, 0, 0, 0}, "123,456,789.50 ns/iter (+/- 0.00)", "a median of exactly 14 characters"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bench_samples_text(c.samples), c.text) << c.why;
    }
}

}  // namespace
}  // namespace runner::report
