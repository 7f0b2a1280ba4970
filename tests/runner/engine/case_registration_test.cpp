// The case macros: a suite declared over two files lists and runs its cases
// in name order with the positions where they are written; two cases with one
// name stop the suite before anything runs.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "runner/engine/case_descriptor.hpp"
#include "runner/engine/case_registration.hpp"
#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

const std::string expected_dir = EXPECTED_DIR;

std::vector<std::string> source_lines(const std::string& relative_path) {
    std::ifstream in(std::string(PROJECT_FOLDER) + "/" + relative_path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "file:line:column" of the name in the only line of `file` that declares it with `macro`.
std::string declared_at(const std::string& file, const std::string& macro, const std::string& name) {
    // The file is read at run time, so the expected position follows the declaration when lines
    // above it are added or removed.
    std::vector<std::string> lines = source_lines(file);
    const std::string declaration = macro + "(" + name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t at = lines[i].find(declaration);
        // Both numbers count from 1. For "RUNNER_CASE(alpha_passes" at the start of a line, `at`
        // is 0 and the macro has 11 characters, so the name is at column 0 + 11 + 2 = 13: one for
        // the parenthesis and one for counting from 1. The search takes the first hit, so `name`
        // must not be the beginning of another name declared earlier in the file with the same
        // macro.
        if (at != std::string::npos)
            return file + ":" + std::to_string(i + 1) + ":" + std::to_string(at + macro.size() + 2);
    }
    // ADD_FAILURE does not leave the function, so the empty string is returned and the caller's
    // comparison goes on to fail as well.
    ADD_FAILURE() << name << " is not declared in " << file;
    return "";
}

TEST(DeclaredSuite, RunsTheCasesOfBothFilesInNameOrderWithTheirAttributes) {
    // One test thread keeps the order of the result lines fixed, which the comparison with a
    // stored file needs.
    ChildResult result = run_child(DECLARED_SUITE, {"--test-threads", "1"});
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(result.err, "");
    expect_equals_file(mask_source_separators(mask_varying(result.out)), expected_dir + "/declared_suite_run.txt");
}

// Each discovery record names a position whose text is the case's name.
TEST(DeclaredSuite, DiscoveryRecordsCarryThePositionOfEachNameAsWritten) {
    ChildResult result = run_child(DECLARED_SUITE, {"--list", "--format", "json", "-Z", "unstable-options"},
                                   {{"TEST_ALLOW_UNSTABLE", "1"}});
    ASSERT_EQ(result.status, 0) << result.err;
    // The delimiter "re" is needed because the pattern itself contains `)"`, which would end an
    // undelimited raw string. The name group accepts only lower-case letters and underscores, so a
    // case with a digit in its name would not match.
    const std::regex record(
        R"re("name": "([a-z_]+)", .*"source_path": "([^"]+)", "start_line": (\d+), "start_col": (\d+), )re"
        R"re("end_line": (\d+), "end_col": (\d+) \})re");
    std::vector<std::string> names;
    std::istringstream stream(result.out);
    for (std::string line; std::getline(stream, line);) {
        std::smatch match;
        // Lines of another shape are skipped silently. The comparison of the collected names after
        // the loop is what reveals a record that was skipped by mistake.
        if (!std::regex_search(line, match, record)) continue;
        const std::string name = match[1];
        SCOPED_TRACE(name);
        names.push_back(name);
        // `match` holds iterators into `line`, so its groups have to be read before the next
        // getline overwrites that string.
        std::vector<std::string> lines = source_lines(match[2]);
        const std::size_t start_line = std::stoul(match[3]), start_col = std::stoul(match[4]);
        EXPECT_EQ(std::stoul(match[5]), start_line);
        // The end column is exclusive. A name of 12 characters such as alpha_passes starting at
        // column 13 ends at column 25.
        EXPECT_EQ(std::stoul(match[6]), start_col + name.size());
        // An assertion rather than an expectation, because the next statement indexes `lines` with
        // this number.
        ASSERT_LE(start_line, lines.size());
        EXPECT_EQ(lines[start_line - 1].substr(start_col - 1, name.size()), name);
    }
    // The order matters as well as the content: the listing has to come out sorted by name
    // although the cases are spread over two files.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha_passes", "bravo_should_panic", "charlie_sums", "delta_ignored",
                                               "echo_ignored_with_reason", "foxtrot_returns_message",
                                               "golf_should_panic_with_text", "hotel_returns_status",
                                               "india_fails_its_assertion", "juliett_returns_zero"}));
}

TEST(DeclaredSuite, TwoCasesWithOneNameStopTheSuiteNamingBothPositions) {
    // A plain run and a mere listing must both stop. The first element spells out its type so that
    // the element type of the braced list can be deduced; `{"--list"}` alone would give none.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--list"}}) {
        ChildResult result = run_child(DUPLICATE_SUITE, arguments);
        EXPECT_EQ(result.status, 101);
        EXPECT_EQ(result.out, "");
        const std::string first =
            declared_at("tests/runner/engine/declared_suite_main.cpp", "RUNNER_CASE", "alpha_passes");
        const std::string second =
            declared_at("tests/runner/engine/declared_suite_duplicate.cpp", "RUNNER_CASE", "alpha_passes");
        // Which file registers first follows link order, which must not matter.
        const std::string err = mask_source_separators(result.err);
        EXPECT_TRUE(err == "error: two cases are named `alpha_passes`: one at " + first + ", one at " + second + "\n" ||
                    err == "error: two cases are named `alpha_passes`: one at " + second + ", one at " + first + "\n")
            << result.err;
    }
}

// Success is an empty optional, not an empty text. The negative row checks that the code is
// printed with its sign.
TEST(TerminationResult, StatusZeroIsSuccessAndAnyOtherNamesItself) {
    struct Row {
        int status;
        engine::EntryResult expected;
    };
    const Row rows[] = {
        {0, std::nullopt},
        {1, "the test returned a termination value with a non-zero status code (1) which indicates a failure"},
        {-3, "the test returned a termination value with a non-zero status code (-3) which indicates a failure"},
    };
    for (const Row& row : rows) EXPECT_EQ(engine::termination_result(row.status), row.expected) << row.status;
}

TEST(SortByName, OrdersByBytesAndKeepsRowsOfOneNameInRegistrationOrder) {
    // Each row is written "name/line"; the line tells rows of one name apart.
    struct Row {
        // Sizes, orders and repeated names vary from row to row, so that a sort which moves rows
        // along cycles of positions is tried on none, on a swap and on a longer cycle.
        std::vector<std::string> given;
        std::vector<std::string> sorted;
        const char* why;
    };
    // In the row with a cycle of three, b, c and a trade places among the first three positions
    // while e and d swap. In the last row "B" (0x42) comes before "a" (0x61), and the name
    // starting with 0xc3 comes last, which holds only if bytes compare as unsigned.
    const Row rows[] = {
        {{}, {}, "no rows"},
        {{"a/1", "b/2", "c/3"}, {"a/1", "b/2", "c/3"}, "already in order"},
        {{"c/1", "b/2", "a/3"}, {"a/3", "b/2", "c/1"}, "reversed: one swap, a fixed point"},
        {{"b/1", "c/2", "a/3", "e/4", "d/5"}, {"a/3", "b/1", "c/2", "d/5", "e/4"}, "a cycle of three and one of two"},
        {{"b/1", "a/2", "b/3", "a/4"}, {"a/2", "a/4", "b/1", "b/3"}, "equal names keep their order"},
        {{"b", "B", "a_1", "a", "\xc3\xa9"}, {"B", "a", "a_1", "b", "\xc3\xa9"}, "byte order"},
    };
    // Without a slash, substr(0, npos) takes the whole text and start_line keeps its default.
    // text_of reads 0 as "no line given", so lines written in the rows have to start at 1.
    auto row_of = [](const std::string& text) {
        engine::CaseDescriptor row;
        const std::size_t slash = text.find('/');
        row.name = text.substr(0, slash);
        if (slash != std::string::npos) row.start_line = std::stoull(text.substr(slash + 1));
        return row;
    };
    auto text_of = [](const engine::CaseDescriptor& row) {
        return row.start_line == 0 ? row.name : row.name + "/" + std::to_string(row.start_line);
    };
    for (const Row& row : rows) {
        std::vector<engine::CaseDescriptor> table;
        for (const std::string& text : row.given) table.push_back(row_of(text));
        // Sorts the table in place; the rows are turned back into text afterwards so that a
        // mismatch prints readable names.
        engine::sort_by_name(table);
        std::vector<std::string> sorted;
        for (const engine::CaseDescriptor& descriptor : table) sorted.push_back(text_of(descriptor));
        EXPECT_EQ(sorted, row.sorted) << row.why;
    }
}

}  // namespace
}  // namespace runner::test_support
