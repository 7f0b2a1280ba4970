/*
 * Holds the hand-written table of golden cases to the suite source it describes. The first tests
 * read the rows from golden_cases() and check their names, order and settings. Another looks up
 * each case's definition in the source text and works out the position the row must carry. The
 * last leaves the table aside and checks how an exit status becomes a result, first directly and
 * then through a row built for the purpose.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/golden_yop/case_row.hpp"
#include "tests/runner/golden/golden_test_support.hpp"

namespace {

using runner::engine::CaseDescriptor;

TEST(CaseTable, HoldsTheNineCasesInAscendingByteOrderOfName) {
    std::vector<std::string> names;
    for (const CaseDescriptor& row : golden::golden_cases()) names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"golden_cleanup_session_empty", "golden_deliver",
                                               "golden_deliver_no_target", "golden_list_empty",
                                               "golden_session_resume_empty", "golden_setup", "golden_stop_all",
                                               "golden_stop_nonexistent", "golden_unknown_cmd"}));
    // The comparison above already fixes the order of the rows. This holds the list written here
    // to byte order too, when a name is added to both.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(CaseTable, EveryRowIsAPlainIntegrationCaseThatRunsNormally) {
    for (const CaseDescriptor& row : golden::golden_cases()) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.ignore);
        EXPECT_FALSE(row.ignore_message.has_value());
        EXPECT_EQ(row.source_file, "tests/golden_yop.cpp");
        EXPECT_EQ(row.should_panic.kind, runner::engine::PanicExpectation::Kind::None);
        EXPECT_FALSE(row.compile_fail);
        EXPECT_FALSE(row.no_run);
        EXPECT_EQ(row.kind, runner::engine::CaseKind::Integration);
        EXPECT_EQ(row.entry.kind, runner::engine::CaseEntry::Kind::Plain);
        // The entry's kind alone does not show that there is a function to call, so the callable
        // is tested as well.
        EXPECT_TRUE(static_cast<bool>(row.entry.plain));
    }
}

// The rows carry literal positions; this catches them drifting from the source.
TEST(CaseTable, PositionsAreThoseOfEachCaseNameInTheSuiteSource) {
    std::vector<std::string> lines = golden_test::source_lines(GOLDEN_YOP_SOURCE);
    ASSERT_FALSE(lines.empty());
    for (const CaseDescriptor& row : golden::golden_cases()) {
        SCOPED_TRACE(row.name);
        // The whole line must match, so a definition that is indented, or has its brace on the
        // next line, is not found.
        const std::string definition = "int " + row.name + "() {";
        auto defined_at = std::find(lines.begin(), lines.end(), definition);
        ASSERT_NE(defined_at, lines.end()) << "the body is defined as " << definition;
        // std::find stops at the first match. A second one would leave it open which line the row
        // means.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), definition), 1);
        EXPECT_EQ(row.start_line, static_cast<std::uint64_t>(defined_at - lines.begin()) + 1);
        // "int " takes columns 1 to 4, so the name starts in column 5.
        EXPECT_EQ(row.start_col, 5u);
        EXPECT_EQ(row.end_line, row.start_line);
        EXPECT_EQ(row.end_col, row.start_col + row.name.size());
        // Stops here if the row points past the end of the file, because the next line indexes
        // with it.
        ASSERT_LE(row.start_line, lines.size());
        EXPECT_EQ(lines[row.start_line - 1].substr(row.start_col - 1, row.end_col - row.start_col), row.name);
    }
}

TEST(CaseEntry, TurnsATerminationStatusIntoSuccessOrAFailureMessage) {
    EXPECT_EQ(golden::termination_result(0), std::nullopt);
    EXPECT_EQ(golden::termination_result(1),
              "the test returned a termination value with a non-zero status code (1) which indicates a failure");
    EXPECT_EQ(golden::termination_result(-3),
              "the test returned a termination value with a non-zero status code (-3) which indicates a failure");

    // The end column is one past the name: "returns_two" has 11 characters, and 5 + 11 = 16.
    CaseDescriptor row = golden::golden_row("returns_two", 7, 5, [] { return 2; });
    EXPECT_EQ(row.end_col, 16u);
    // The row wraps the function, so calling the entry gives the message for status 2 and not the
    // number.
    EXPECT_EQ(row.entry.plain(),
              "the test returned a termination value with a non-zero status code (2) which indicates a failure");
}

}  // namespace
