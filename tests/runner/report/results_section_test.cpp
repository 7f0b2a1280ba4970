#include "runner/report/results_section.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/runner/report/run_player.hpp"

namespace runner::report {
namespace {

using engine::CaseWithOutput;
using testing::FakeOutput;
using testing::plain_case;

// The lists borrow their descriptors, as from a case table; these stay for
// the whole test program.
const engine::CaseDescriptor* row(std::string name) {
    static std::deque<engine::CaseDescriptor> rows;
    return &rows.emplace_back(plain_case(std::move(name)));
}

std::string section(const std::vector<CaseWithOutput>& cases, std::string_view title) {
    FakeOutput output;
    auto status = results_section(output, cases, title);
    EXPECT_TRUE(status.has_value());
    EXPECT_EQ(output.pending(), "");
    return output.shown();
}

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

TEST(ResultsSection, NamesOnlyWhenNoCaseHasOutput) {
    EXPECT_EQ(section({{row("b"), ""}, {row("a"), ""}}, "failures (time limit exceeded)"),
              "\nfailures (time limit exceeded):\n"
              "\nfailures (time limit exceeded):\n"
              "    a\n"
              "    b\n");
}

TEST(ResultsSection, EmptyListWritesTheTitleTwice) {
    EXPECT_EQ(section({}, "successes"), "\nsuccesses:\n\nsuccesses:\n");
}

TEST(ResultsSection, SortsNamesByBytes) {
    // Upper case before lower case, a prefix before its extensions, and a
    // non-ASCII lead byte after every ASCII one.
    const std::vector<CaseWithOutput> cases = {
        {row("b"), ""}, {row("\u00e9"), ""}, {row("a_1"), ""},
        {row("a"), ""}, {row("B"), ""},
    };
    EXPECT_EQ(section(cases, "failures"),
              "\nfailures:\n\nfailures:\n    B\n    a\n    a_1\n    b\n    \u00e9\n");
}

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
