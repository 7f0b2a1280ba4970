/*
 * Checks the text that stands before a case's result, and the width that lines up benchmark names.
 * case_label joins the name, any mode and the padding, and takes the width as an argument;
 * benchmark_name_width computes such a width from a list of cases. Each test starts from
 * descriptors made by helpers and changes only the fields it is about.
 */
#include "runner/report/case_label.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runner/report/run_player.hpp"

namespace runner::report {
namespace {

using engine::CaseDescriptor;
using engine::PanicExpectation;
using testing::bench_case;
using testing::plain_case;

// Works on its own copy and returns it, so a changed descriptor can be written inside a table row.
// `change` is a plain function pointer, which means that only lambdas without captures fit.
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
    // With a width of 8, "b" gets seven spaces of padding before the usual separator, while the 15
    // characters of "long_bench_name" already exceed the width and get none.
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
                  // Both flags are set on purpose: with only one of them the row could not show
                  // which mode takes precedence.
                  d.compile_fail = true;
                  d.no_run = true;
              }),
         "test c - compile fail ... ", "compile fail wins over no-run"},
        {with(plain_case("c"), [](CaseDescriptor& d) { d.no_run = true; }), "test c - compile ... ", "no-run"},
        {with(plain_case("i"),
              [](CaseDescriptor& d) {
                  // Two modes that would each show on their own are set here, so the bare label
                  // proves that being ignored hides them.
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

// Padding depends on the kind of the entry, not on how the descriptor was first made. Run as a
// plain case, the same "b" gets no padding even though a width of 8 is passed.
TEST(CaseLabel, BenchmarkAsPlainCaseIsNotPadded) {
    CaseDescriptor descriptor = bench_case("b");
    descriptor.entry.kind = engine::CaseEntry::Kind::BenchmarkAsCase;
    EXPECT_EQ(case_label(descriptor, 8), "test b ... ");
}

TEST(BenchmarkNameWidth, IsLongestBenchmarkNameInBytes) {
    // With no benchmark in the list, the width is 0. A plain case does not count, however long its
    // name is.
    EXPECT_EQ(benchmark_name_width({}), 0u);
    EXPECT_EQ(benchmark_name_width({plain_case("a_very_long_plain_case")}), 0u);
    // "é" is two bytes: the width counts bytes, not characters.
    EXPECT_EQ(benchmark_name_width({bench_case("abc"), plain_case("a_very_long_plain_case"), bench_case("\u00e9\u00e9"),
                                    bench_case("ab")}),
              4u);
}

}  // namespace
}  // namespace runner::report
