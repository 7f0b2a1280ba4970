/*
 * Checks how the suite's golden files are found, read and turned into values. A table of texts
 * goes through trimming and then parsing, the same two steps that golden_exit_code applies to a
 * file, and gives either a number or the kind of error. The remaining tests call the reading
 * functions on real files from another working directory, and on a missing key, where message and
 * source position of the failure must match.
 */
#include "tests/golden_yop/golden_files.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include "runner/platform/file_contents.hpp"
#include "tests/golden_yop/golden_test_support.hpp"

namespace {

using runner::golden::ExitCodeParseErrorKind;
using runner::test_support::capture_failure;
using runner::test_support::Raised;
using Kind = ExitCodeParseErrorKind;

// Put together from the project folder without asking golden_dir(), so that comparing the two
// means something.
const std::string golden_folder = std::string(PROJECT_FOLDER) + "/tests/golden/yop";

// What an ".exitcode" file holding `text` gives: the number, or the parse error's kind.
struct ExitCodeRow {
    std::string text;
    // The alternative held decides what is expected: a number means success, a Kind means failure.
    std::variant<std::int32_t, Kind> expected;
    // Printed when a row fails, since texts such as blanks or invisible characters would explain
    // little.
    const char* why;
};

// Some literals are split because a hex escape swallows the hex digits after it: "\xA0" followed
// directly by 5 would be read as one escape. The smallest value is written as a subtraction
// because 2147483648 does not fit an int before the minus applies. In "99999999999x" the tenth 9
// already exceeds 2147483647, so TooLarge comes before the x is seen; in "9x9999999999" the x
// comes first.
const ExitCodeRow exit_code_rows[] = {
    {"0\n", 0, "a line break after the number"},
    {" -1 ", -1, "spaces around a negative number"},
    {"+2", 2, "an explicit plus sign"},
    {"\t\r\n 7 \r\n", 7, "every ASCII white space at both ends"},
    {"\xC2\xA0"
     "5\xE3\x80\x80",
     5, "Unicode white space: no-break space, ideographic space"},
    {"0000000000000000000042", 42, "leading zeros never overflow"},
    {"2147483647", 2147483647, "the largest"},
    {"-2147483648", -2147483647 - 1, "the smallest"},
    {"", Kind::Empty, "an empty file"},
    {" \n\t", Kind::Empty, "white space only"},
    {"+", Kind::InvalidDigit, "a sign alone"},
    {"-", Kind::InvalidDigit, "a sign alone"},
    {"+-1", Kind::InvalidDigit, "two signs"},
    {"0x1", Kind::InvalidDigit, "hexadecimal"},
    {"1.0", Kind::InvalidDigit, "a decimal point"},
    {"1 2", Kind::InvalidDigit, "two numbers"},
    {"\xE2\x80\x8B"
     "1",
     Kind::InvalidDigit, "a zero-width space is no white space"},
    {"\xD9\xA3", Kind::InvalidDigit, "a digit of another script"},
    {"2147483648", Kind::TooLarge, "one above the largest"},
    {"+99999999999", Kind::TooLarge, "far above"},
    {"-2147483649", Kind::TooSmall, "one below the smallest"},
    {"99999999999x", Kind::TooLarge, "the first problem from the left decides"},
    {"9x9999999999", Kind::InvalidDigit, "the first problem from the left decides"},
};

TEST(GoldenExitCode, ParsesOneSignedDecimalBetweenOptionalWhiteSpace) {
    for (const ExitCodeRow& row : exit_code_rows) {
        auto parsed = runner::golden::parse_exit_code(runner::golden::trim_white_space(row.text));
        // get_if gives null when the row holds a Kind, so std::get in the other branch cannot
        // throw.
        if (const auto* number = std::get_if<std::int32_t>(&row.expected)) {
            ASSERT_TRUE(parsed) << row.why << ": " << debug_form(parsed.error());
            EXPECT_EQ(parsed.value(), *number) << row.why;
        } else {
            ASSERT_FALSE(parsed) << row.why << " gave " << parsed.value();
            EXPECT_EQ(parsed.error().kind, std::get<Kind>(row.expected)) << row.why;
        }
    }
}

TEST(GoldenExitCode, ParseErrorDebugTextNamesItsKind) {
    EXPECT_EQ(debug_form(runner::golden::ExitCodeParseError{Kind::Empty}), "ExitCodeParseError { kind: Empty }");
    EXPECT_EQ(debug_form(runner::golden::ExitCodeParseError{Kind::InvalidDigit}),
              "ExitCodeParseError { kind: InvalidDigit }");
    EXPECT_EQ(debug_form(runner::golden::ExitCodeParseError{Kind::TooLarge}), "ExitCodeParseError { kind: TooLarge }");
    EXPECT_EQ(debug_form(runner::golden::ExitCodeParseError{Kind::TooSmall}), "ExitCodeParseError { kind: TooSmall }");
}

TEST(GoldenFiles, LieInTheSuiteSourceFolderWhateverTheCurrentDirectory) {
    EXPECT_EQ(golden::golden_dir().string(), golden_folder);
    std::filesystem::path before = std::filesystem::current_path();
    // From the root directory a path relative to the project would find nothing. Both reads must
    // stay between the two changes of directory, which affect the whole process.
    std::filesystem::current_path("/");
    std::int32_t code = golden::golden_exit_code("unknown_cmd");
    runner::Bytes bytes = golden::golden_stdout("list_empty");
    std::filesystem::current_path(before);

    auto file_text = runner::platform::read_file(golden_folder + "/unknown_cmd.exitcode");
    ASSERT_TRUE(file_text);
    // Compared with what the file holds now and not with a fixed number, so recording the golden
    // file anew does not break this test.
    EXPECT_EQ(code, runner::golden::parse_exit_code(runner::golden::trim_white_space(std::string(
                                                        file_text.value().begin(), file_text.value().end())))
                        .value());
    EXPECT_EQ(bytes, runner::platform::read_file(golden_folder + "/list_empty.stdout").value());
}

TEST(GoldenFiles, AMissingFileFailsTheCaseNamingItAndTheSystemError) {
    struct Row {
        // Holds the call back until capture_failure makes it.
        std::function<void()> read;
        std::string file;
        // A piece of the line that must raise the failure.
        std::string snippet;
    };
    const Row rows[] = {
        {[] { (void)golden::golden_exit_code("no_such_key"); }, "no_such_key.exitcode", "if (!text) RUNNER_FAIL"},
        {[] { (void)golden::golden_stdout("no_such_key"); }, "no_such_key.stdout", "if (!bytes) RUNNER_FAIL"},
    };
    for (const Row& row : rows) {
        Raised raised = capture_failure(row.read);
        ASSERT_TRUE(raised.failure) << row.file;
        EXPECT_EQ(raised.failure->message,
                  "Failed to read " + golden_folder + "/" + row.file + ": No such file or directory (os error 2)");
        // The reading functions take no caller's position, so the failure names their own file.
        golden_test::expect_raised_at(*raised.failure, "tests/golden_yop/golden_files.cpp", row.snippet, "RUNNER_FAIL");
    }
}

}  // namespace
