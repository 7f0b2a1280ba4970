/*
 * Checks the suite's case table as data, without running a case: its names and order, the flags of
 * each row, and the source positions. The positions are held against the text of the suite's
 * source, read at run time, so moving a case there needs no edit here, while adding or renaming
 * one changes the expected list.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/golden_yop/golden_test_support.hpp"

namespace {

using runner::engine::CaseDescriptor;

TEST(CaseTable, HoldsTheNineCasesInAscendingByteOrderOfName) {
    std::vector<std::string> names;
    for (const CaseDescriptor& row : golden_test::golden_cases()) names.push_back(row.name);
    // The order is by name, not by declaration: golden_list_empty is declared first but stands
    // fourth.
    EXPECT_EQ(names,
              (std::vector<std::string>{"golden_cleanup_session_empty", "golden_deliver", "golden_deliver_no_target",
                                        "golden_list_empty", "golden_session_resume_empty", "golden_setup",
                                        "golden_stop_all", "golden_stop_nonexistent", "golden_unknown_cmd"}));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(CaseTable, EveryRowIsAPlainIntegrationCaseThatRunsNormally) {
    for (const CaseDescriptor& row : golden_test::golden_cases()) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.ignore);
        EXPECT_FALSE(row.ignore_message.has_value());
        EXPECT_EQ(row.source_file, "tests/golden_yop.cpp");
        EXPECT_EQ(row.should_panic.kind, runner::engine::PanicExpectation::Kind::None);
        EXPECT_FALSE(row.compile_fail);
        EXPECT_FALSE(row.no_run);
        EXPECT_EQ(row.kind, runner::engine::CaseKind::Integration);
        // Cases declared with returns_status are still expected to have Plain entries.
        EXPECT_EQ(row.entry.kind, runner::engine::CaseEntry::Kind::Plain);
        EXPECT_TRUE(static_cast<bool>(row.entry.plain));
    }
}

// The rows carry the positions the case macro took where each case is
// declared: each must name the case's name in the suite's source.
TEST(CaseTable, PositionsAreThoseOfEachCaseNameInTheSuiteSource) {
    std::vector<std::string> lines = golden_test::source_lines(GOLDEN_YOP_SOURCE);
    ASSERT_FALSE(lines.empty());
    for (const CaseDescriptor& row : golden_test::golden_cases()) {
        SCOPED_TRACE(row.name);
        // The trailing comma keeps golden_deliver from matching the declaration of
        // golden_deliver_no_target.
        const std::string declaration = "RUNNER_CASE(" + row.name + ",";
        auto declared_at = std::find_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return line.starts_with(declaration); });
        ASSERT_NE(declared_at, lines.end()) << "the case is declared as " << declaration;
        EXPECT_EQ(row.start_line, static_cast<std::uint64_t>(declared_at - lines.begin()) + 1);
        // Columns count from 1, and "RUNNER_CASE(" takes the first 12.
        EXPECT_EQ(row.start_col, 13u);
        EXPECT_EQ(row.end_line, row.start_line);
        // The end column is exclusive: golden_setup, 12 characters long, runs from 13 to 25.
        EXPECT_EQ(row.end_col, row.start_col + row.name.size());
        // The line check above does not stop the test, so this bound must hold before the lookup
        // below.
        ASSERT_LE(row.start_line, lines.size());
        EXPECT_EQ(lines[row.start_line - 1].substr(row.start_col - 1, row.end_col - row.start_col), row.name);
    }
}

}  // namespace
