// Table cases end to end: a suite of them listed and run in every format and
// compared whole; each row positioned at its name as written; two rows of one
// name stop the suite before anything runs.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

const std::string expected_dir = EXPECTED_DIR;
// Goes with the runs that pass -Z unstable-options. The duplicate-row test passes no such option
// and so sets nothing.
const EnvironmentChanges unstable = {{"TEST_ALLOW_UNSTABLE", "1"}};

// The expected files hold masked text too, so a change to one of these masks means changing those
// files with it.
std::string masked(const std::string& out) { return mask_source_separators(mask_exec_times(mask_varying(out))); }

TEST(TableCases, ListedAndRunInEveryFormatLikeAnyCase) {
    struct Row {
        const char* why;
        std::vector<std::string> arguments;
        int status;
        const char* expected;
    };
    // Plain listing ends with 0, while each full run ends with 101 because the table holds rows
    // that must fail. The row "seven is even" compares 7 % 2 == 0, which is false, with true, and
    // word_status returns 3 for "ab". A single thread, and a given seed for the shuffled run, keep
    // the order of the output the same each time.
    const Row rows[] = {
        {"listed among plain cases by name", {"--list"}, 0, "table_suite_list.txt"},
        {"discovery records", {"--list", "--format", "json", "-Z", "unstable-options"}, 0, "table_suite_discovery.txt"},
        {"a filter picks the rows of one table", {"--list", "word_status::"}, 0, "table_suite_list_filtered.txt"},
        {"pretty run: every attribute applies to every row", {"--test-threads", "1"}, 101, "table_suite_run.txt"},
        {"terse run, shuffled",
         {"--format", "terse", "--test-threads", "1", "-Z", "unstable-options", "--shuffle-seed", "5"},
         101,
         "table_suite_terse_shuffled.txt"},
        {"JSON run",
         {"--format", "json", "--test-threads", "1", "-Z", "unstable-options"},
         101,
         "table_suite_json.txt"},
        {"JUnit run",
         {"--format", "junit", "--test-threads", "1", "-Z", "unstable-options"},
         101,
         "table_suite_junit.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ChildResult result = run_child(TABLE_SUITE, row.arguments, unstable);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.err, "");
        expect_equals_file(masked(result.out), expected_dir + "/" + row.expected);
    }
}

// Each row's discovery record spans its name as written in the source.
TEST(TableCases, EachRowIsPositionedAtItsOwnName) {
    ChildResult result = run_child(TABLE_SUITE, {"--list", "--format", "json", "-Z", "unstable-options"}, unstable);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> source;
    std::ifstream in(std::string(PROJECT_FOLDER) + "/tests/runner/engine/table_suite.cpp");
    for (std::string line; std::getline(in, line);) source.push_back(line);
    // Groups 1 and 2 are the table and the row, 3 to 6 the start and end positions. The pattern
    // asks for "::" in the name, so parity_plain does not match and is passed over.
    const std::regex record(
        R"re("name": "([a-z_]+)::([a-z ]+)", .*"start_line": (\d+), "start_col": (\d+), "end_line": (\d+), "end_col": (\d+) \})re");
    int rows = 0;
    std::istringstream stream(result.out);
    for (std::string line; std::getline(stream, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, record)) continue;
        ++rows;
        SCOPED_TRACE(line);
        const std::size_t start_line = std::stoul(match[3]), start_col = std::stoul(match[4]);
        const std::size_t end_col = std::stoul(match[6]);
        EXPECT_EQ(std::stoul(match[5]), start_line);
        // Must stop the test here, since the next line indexes the source with this number.
        ASSERT_LE(start_line, source.size());
        // Columns count from 1 and the end column lies just past the closing quote. For "zero" the
        // quote opens at column 16, after four spaces and the eleven characters of RUNNER_ROW(,
        // and the span ends at 22, so substr(15, 6) gives the name with its quotes.
        EXPECT_EQ(source[start_line - 1].substr(start_col - 1, end_col - start_col), "\"" + match[2].str() + "\"");
    }
    // Four rows of parities plus three words in each of four tables make 16. Without this count, a
    // pattern that matched nothing would let the test pass.
    EXPECT_EQ(rows, 16);
}

TEST(TableCases, TwoRowsOfOneNameStopTheSuiteNamingBothRows) {
    // An empty argument list is an ordinary run; listing must be refused in the same way, with
    // nothing on standard output.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--list"}}) {
        ChildResult result = run_child(TABLE_DUPLICATE_SUITE, arguments);
        EXPECT_EQ(result.status, 101);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(
            mask_source_separators(result.err),
            "error: two cases are named `positive::one`: one at tests/runner/engine/table_suite_duplicate.cpp:8:16, "
            "one at tests/runner/engine/table_suite_duplicate.cpp:10:16\n");
    }
}

}  // namespace
}  // namespace runner::test_support
