/*
 * Pins down the exact text of the human-readable report: case labels, benchmark figures and the
 * results sections at the end of a run. Labels and figures are checked through tables whose rows
 * carry the reason that is printed on a mismatch. Sections are written to an in-memory output and
 * compared whole, so a change in spacing, order or line ends fails a test.
 */
#include "runner/report/human_text.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/runner/report/run_player.hpp"

namespace runner::report {
namespace {

using engine::CaseDescriptor;
using engine::CaseWithOutput;
using engine::PanicExpectation;
using testing::bench_case;
using testing::FakeOutput;
using testing::plain_case;

// Works on its own copy and returns it, which lets a table row adjust a descriptor in place. The
// change is a plain function pointer, so the lambdas passed in cannot capture anything.
CaseDescriptor with(CaseDescriptor descriptor, void (*change)(CaseDescriptor&)) {
    change(descriptor);
    return descriptor;
}

struct LabelCase {
    CaseDescriptor descriptor;
    std::string label;
    const char* why;
};

TEST(CaseLabel, ShowsModeAndPadsOnlyBenchmarks) {
    const std::size_t name_width = 8;
    const std::vector<LabelCase> cases = {
        {plain_case("alpha"), "test alpha ... ", "plain case: no mode, never padded"},
        {bench_case("b"), "test b        ... ", "benchmark padded to the name width"},
        {bench_case("long_bench_name"), "test long_bench_name ... ", "a longer name is kept whole"},
        {with(plain_case("p"), [](CaseDescriptor& d) { d.should_panic = PanicExpectation::expected(); }),
         "test p - should panic ... ", "expected failure"},
        {with(plain_case("p"), [](CaseDescriptor& d) { d.should_panic = PanicExpectation::expected_with("x"); }),
         "test p - should panic ... ", "expected failure with a required text"},
        {with(plain_case("c"),
              [](CaseDescriptor& d) {
                  // Both flags are set so that the row settles which one the label shows.
                  d.compile_fail = true;
                  d.no_run = true;
              }),
         "test c - compile fail ... ", "compile fail wins over no-run"},
        {with(plain_case("c"), [](CaseDescriptor& d) { d.no_run = true; }), "test c - compile ... ", "no-run"},
        {with(plain_case("i"),
              [](CaseDescriptor& d) {
                  // Two modes that would otherwise appear are set as well, to show that ignoring
                  // hides them.
                  d.ignore = true;
                  d.should_panic = PanicExpectation::expected();
                  d.compile_fail = true;
              }),
         "test i ... ", "an ignored case shows no mode"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(case_label(c.descriptor, name_width), c.label) << c.why;
    }
}

TEST(CaseLabel, BenchmarkAsPlainCaseIsNotPadded) {
    CaseDescriptor descriptor = bench_case("b");
    // The name is shorter than the width of 8, so padding would be visible if the label went by
    // the kind of case the descriptor started as.
    descriptor.entry.kind = engine::CaseEntry::Kind::BenchmarkAsCase;
    EXPECT_EQ(case_label(descriptor, 8), "test b ... ");
}

// In the last check the two accented letters take 4 bytes and beat the 3 of abc; counting
// characters would give 3. The long plain name must not count, since plain labels are never
// padded.
TEST(BenchmarkNameWidth, IsLongestBenchmarkNameInBytes) {
    EXPECT_EQ(benchmark_name_width({}), 0u);
    EXPECT_EQ(benchmark_name_width({plain_case("a_very_long_plain_case")}), 0u);
    // "é" is two bytes: the width counts bytes, not characters.
    EXPECT_EQ(benchmark_name_width({bench_case("abc"), plain_case("a_very_long_plain_case"), bench_case("\u00e9\u00e9"),
                                    bench_case("ab")}),
              4u);
}

struct GroupingCase {
    double value;
    std::string text;
    const char* why;
};

// Rounding to two decimals has to come before the split into groups: 999.996 becomes 1,000.00,
// which a split made first would miss. After a group the rest is padded to six characters, so
// 1005.25 leaves 005.25. Splitting starts at 10^9, which is why 1500000000000 keeps 1500 as its
// first group.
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

// The figure after +/- is the third sample value minus the second: 6 - 5 gives 1.00, and 1900.75 -
// 900 gives 1,000.75. The median is padded on the left, so 5.25 gets ten spaces while
// 123,456,789.50 fills the 14 characters exactly. A last value of 0 leaves out the MB/s part.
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

// The lists borrow their descriptors, as from a case table; these stay for
// the whole test program.
const engine::CaseDescriptor* row(std::string name) {
    // A deque keeps the addresses of its elements when more are added at the end, so pointers
    // handed out earlier stay valid; a vector could move its rows as it grows.
    static std::deque<engine::CaseDescriptor> rows;
    return &rows.emplace_back(plain_case(std::move(name)));
}

std::string section(const std::vector<CaseWithOutput>& cases, std::string_view title) {
    FakeOutput output;
    auto status = results_section(output, cases, title);
    EXPECT_TRUE(status.has_value());
    // Text still pending was written but never flushed, so this makes the flush part of what a
    // section has to do.
    EXPECT_EQ(output.pending(), "");
    return output.shown();
}

// The blocks of output follow the list, zeta before alpha, while the names below are sorted. A
// case without output, such as beta, gets no block but is still named.
TEST(ResultsSection, OutputsInListOrderThenSortedNames) {
    const std::vector<CaseWithOutput> cases = {
        {row("zeta"), "line one\n"},
        {row("alpha"), "no line end"},
        {row("beta"), ""},
    };
    EXPECT_EQ(section(cases, "failures"),
              "\nfailures:\n"
              "\n"
              "---- zeta stdout ----\nline one\n"
              "\n"  // output ending in a line feed leaves an empty line
              "---- alpha stdout ----\nno line end\n"
              "\nfailures:\n"
              "    alpha\n"
              "    beta\n"
              "    zeta\n");
}

// With no blocks between them the two headings follow each other directly. The title is used as
// given, including its parentheses.
TEST(ResultsSection, NamesOnlyWhenNoCaseHasOutput) {
    EXPECT_EQ(section({{row("b"), ""}, {row("a"), ""}}, "failures (time limit exceeded)"),
              "\nfailures (time limit exceeded):\n"
              "\nfailures (time limit exceeded):\n"
              "    a\n"
              "    b\n");
}

// An empty list is not skipped: both headings are written, with no names under the second.
TEST(ResultsSection, EmptyListWritesTheTitleTwice) {
    EXPECT_EQ(section({}, "successes"), "\nsuccesses:\n\nsuccesses:\n");
}

TEST(ResultsSection, SortsNamesByBytes) {
    // Upper case before lower case, a prefix before its extensions, and a
    // non-ASCII lead byte after every ASCII one.
    const std::vector<CaseWithOutput> cases = {
        {row("b"), ""}, {row("\u00e9"), ""}, {row("a_1"), ""}, {row("a"), ""}, {row("B"), ""},
    };
    // By first byte the order is B (0x42), a (0x61), b (0x62) and the accented letter (0xC3), so
    // sorting that ignores case or follows a locale would fail.
    EXPECT_EQ(section(cases, "failures"), "\nfailures:\n\nfailures:\n    B\n    a\n    a_1\n    b\n    \u00e9\n");
}

// The lone byte becomes one replacement character, and the two bytes of a cut three-byte sequence
// together become one, not two. Valid non-ASCII text passes unchanged.
TEST(ResultsSection, ReplacesInvalidUtf8InOutput) {
    const std::vector<CaseWithOutput> cases = {
        {row("bad"), "lone \xff byte, cut \xe2\x82 sequence, kept \u00e9\n"},
    };
    EXPECT_EQ(section(cases, "failures"),
              "\nfailures:\n\n"
              "---- bad stdout ----\nlone \uFFFD byte, cut \uFFFD sequence, kept \u00e9\n\n"
              "\nfailures:\n    bad\n");
}

}  // namespace
}  // namespace runner::report
