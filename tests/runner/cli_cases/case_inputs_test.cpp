/*
 * Checks how the files of a case folder become the settings for one run of a tool. The first tests
 * feed text straight to the parsers of cmd, env and timeout, row by row from tables. The
 * CaseFolder tests write real files to a temporary folder and read them through read_case_inputs,
 * whose error names the file and the problem. The exit code is read, compared and turned back into
 * text by functions of its own, tested last. A result holds a value or an error, so the tests
 * assert which one before they look inside.
 */
#include "cli_cases/case_inputs.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "tests/runner/support/temporary_directory.hpp"

namespace {

using cli_cases::CaseFolderError;
using cli_cases::CaseInputs;
using cli_cases::EnvironmentChange;
using std::chrono::milliseconds;
using namespace std::string_literals;

using Lines = std::vector<std::string>;

struct LinesRow {
    std::string bytes;
    Lines lines;
    const char* why;
};

// Two backslashes before a line feed give one backslash and end the argument, so that row has two
// arguments; a single one joins the lines into one argument with a line feed inside.
const LinesRow lines_rows[] = {
    {"", {}, "an empty file has no lines, so no arguments"},
    {"\n", {""}, "one empty line is one empty argument"},
    {"a", {"a"}, "a last line without a line end counts"},
    {"a\n", {"a"}, "a final line end starts no further line"},
    {"a\n\nb\n", {"a", "", "b"}, "an empty line in between is kept"},
    {"--key=value\r\n-x\r\n", {"--key=value", "-x"}, "a carriage return before the line end is dropped"},
    {"a\r", {"a"}, "also before the end of the file"},
    {"a\rb\r\r\n", {"a\rb\r"}, "only the one just before the line end"},
    {"  two words  \n'quoted'\n$HOME *\n",
     {"  two words  ", "'quoted'", "$HOME *"},
     "no shell: spaces, quotes and patterns stay as written"},
    {"\xC3\xA9t\xC3\xA9\n\xFF\n", {"\xC3\xA9t\xC3\xA9", "\xFF"}, "any bytes, UTF-8 or not"},
    {"-c\nprintf a\\\nb\n", {"-c", "printf a\nb"}, "a backslash at a line's end goes on with a line feed"},
    {"a\\\n\\\nb\n", {"a\n\nb"}, "over several lines, an empty one included"},
    {"a\\\r\nb\r\n", {"a\nb"}, "a carriage return after the backslash is a line end's"},
    {"a\\\\\nb\n", {"a\\", "b"}, "two backslashes at the end are one, which ends the argument"},
    {"a\\b\\\\x\n", {"a\\b\\\\x"}, "backslashes elsewhere stay as written"},
    {"last\\", {"last\n"}, "a last line that goes on ends with its line feed"},
};

TEST(CaseInputs, CmdHoldsOneArgumentPerLineAndABackslashGoesOnWithALineFeed) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every row that fails.
    for (const LinesRow& row : lines_rows) EXPECT_EQ(cli_cases::parse_arguments(row.bytes), row.lines) << row.why;
}

struct EnvironmentRow {
    std::string bytes;
    // A change without a value is a removal, which is not the same as an empty value: -TZ gives
    // none, EMPTY= gives an empty one.
    std::vector<EnvironmentChange> changes;
    const char* why;
};

// The parser keeps order and repeats and merges nothing: A=1 and A=2 stay two changes, and
// tool_command settles which one wins.
const EnvironmentRow environment_rows[] = {
    {"", {}, "an empty file changes nothing"},
    {"LANG=C\n-TZ\n", {{"LANG", "C"}, {"TZ", std::nullopt}}, "a set and a removal, in order"},
    {"EMPTY=\n", {{"EMPTY", ""}}, "an empty value is a value"},
    {"A=b=c\n", {{"A", "b=c"}}, "the name ends at the first ="},
    {"A= spaced \r\n", {{"A", " spaced "}}, "the value as written, its carriage return dropped"},
    {"\nA=1\n\n", {{"A", "1"}}, "empty lines are skipped"},
    {"A=1\nA=2\n", {{"A", "1"}, {"A", "2"}}, "repeats are kept for the later one to win"},
};

TEST(CaseInputs, EnvSetsAndRemovesVariablesLineByLine) {
    for (const EnvironmentRow& row : environment_rows) {
        auto changes = cli_cases::parse_environment(row.bytes);
        // ASSERT_TRUE leaves the test at a refused row, since value() below needs a parsed result.
        ASSERT_TRUE(changes) << row.why << ": " << changes.error();
        EXPECT_EQ(changes.value(), row.changes) << row.why;
    }
}

struct EnvironmentErrorRow {
    std::string bytes;
    // The text leaves out the file's name, which read_case_inputs adds in the file field of its
    // error.
    std::string problem;
};

const EnvironmentErrorRow environment_error_rows[] = {
    {"A=1\nNOVALUE\n", "has line 2, \"NOVALUE\", which is neither NAME=value nor -NAME"},
    {"=1\n", "has line 1, \"=1\", which is neither NAME=value nor -NAME"},
    {"-\n", "has line 1, \"-\", which is neither NAME=value nor -NAME"},
    {"-A=1\n", "has line 1, \"-A=1\", which is neither NAME=value nor -NAME"},
    {"A=x\0y\n"s, "has line 1, \"A=x\\x00y\", which is neither NAME=value nor -NAME"},
    {"A\rB\tC\x1b\n", "has line 1, \"A\\rB\\tC\\x1b\", which is neither NAME=value nor -NAME"},
    {"\n\n \n", "has line 3, \" \", which is neither NAME=value nor -NAME"},
    {"\xFF\n", "has line 1, \"\xEF\xBF\xBD\", which is neither NAME=value nor -NAME"},
};

TEST(CaseInputs, EnvRefusesTheFirstLineThatIsNeitherASetNorARemoval) {
    for (const EnvironmentErrorRow& row : environment_error_rows) {
        auto changes = cli_cases::parse_environment(row.bytes);
        ASSERT_FALSE(changes) << row.problem;
        EXPECT_EQ(changes.error(), row.problem);
    }
}

TEST(CaseInputs, TimeoutIsSecondsWithAtMostThreeDecimals) {
    // Limits are whole milliseconds, so three decimals are the finest step: 0.001 gives 1. Nine
    // digits before the point are accepted, while 1000000000, with ten, is among the refused texts
    // below.
    const std::pair<std::string, milliseconds> rows[] = {
        {"2", milliseconds(2000)},
        {"2\n", milliseconds(2000)},
        {" 0.5 \r\n", milliseconds(500)},
        {"1.25", milliseconds(1250)},
        {"0.001", milliseconds(1)},
        {"007", milliseconds(7000)},
        {"999999999.999", milliseconds(999999999999)},
    };
    for (const auto& [text, limit] : rows) {
        auto parsed = cli_cases::parse_timeout(text);
        ASSERT_TRUE(parsed) << text << ": " << parsed.error();
        EXPECT_EQ(parsed.value(), limit) << text;
    }
    // Zero is refused with or without decimals, and so is a text that is a number only in part,
    // such as 2s. A point needs digits on both sides, so 1. and .5 both fail.
    const std::string refused[] = {
        "",    "\n",  "0",  "0.000", "-1",  "+1",  "1.",   ".5",         "1.2345",
        "1,5", "1e3", "2s", "1 2",   "0x1", "inf", "1..2", "1000000000", "\xD9\xA3",
    };
    for (const std::string& text : refused) {
        auto parsed = cli_cases::parse_timeout(text);
        // The message is evaluated only when the assertion fails, which is when there is a value
        // to print.
        ASSERT_FALSE(parsed) << text << " gave " << parsed.value().count() << "ms";
    }
    EXPECT_EQ(cli_cases::parse_timeout("soon\n").error(),
              "holds \"soon\", which is not a number of seconds above zero with at most three decimals (such "
              "as 2 or 0.5)");
}

// GoogleTest builds a new fixture object for each test, so no test sees files written by another.
class CaseFolder : public ::testing::Test {
protected:
    runner::test_support::TemporaryDirectory folder;
};

TEST_F(CaseFolder, ReadsEveryFileItHolds) {
    folder.write_file("cmd", "-r\n");
    folder.write_file("env", "LC_ALL=C\n-TZ\n");
    // The length is needed because of the zero byte: b, line feed, a, zero, line feed make 5.
    // Without it the string would end after a.
    folder.write_file("stdin", std::string("b\na\0\n", 5));
    folder.write_file("timeout", "1.5\n");
    folder.write_file("files/data", "x");
    auto inputs = cli_cases::read_case_inputs(folder.path());
    ASSERT_TRUE(inputs) << inputs.error().file << " " << inputs.error().problem;
    // The 1.5 seconds become 1500 milliseconds. Of files/ the inputs tell only that it is there,
    // not what it holds.
    const CaseInputs expected{
        .arguments = {"-r"},
        .environment = {{"LC_ALL", "C"}, {"TZ", std::nullopt}},
        .input = std::string("b\na\0\n", 5),
        .time_limit = milliseconds(1500),
        .has_files = true,
    };
    EXPECT_EQ(inputs.value(), expected);
}

TEST_F(CaseFolder, NeedsOnlyCmd) {
    folder.write_file("cmd", "");
    auto inputs = cli_cases::read_case_inputs(folder.path());
    ASSERT_TRUE(inputs) << inputs.error().file << " " << inputs.error().problem;
    // Compared with a default CaseInputs, so the default of each field has to mean the same as its
    // file being absent.
    EXPECT_EQ(inputs.value(), CaseInputs{});
}

TEST_F(CaseFolder, NamesTheFileThatCannotBeUsed) {
    struct Row {
        std::vector<std::pair<std::string, std::string>> files;  // written in order; a name ending in "/" is a folder
        CaseFolderError error;
    };
    // Other files do not make up for a missing cmd, as the second row shows. A folder in place of
    // a file is found only when reading it fails, hence the system's own error text.
    const Row rows[] = {
        {{}, {"cmd", "is missing; every case folder needs one"}},
        {{{"stdout", "x"}, {"exitcode", "0"}}, {"cmd", "is missing; every case folder needs one"}},
        {{{"cmd/", ""}}, {"cmd", "cannot be read: Is a directory (os error 21)"}},
        {{{"cmd", ""}, {"env", "A\n"}}, {"env", "has line 1, \"A\", which is neither NAME=value nor -NAME"}},
        {{{"cmd", ""}, {"stdin/", ""}}, {"stdin", "cannot be read: Is a directory (os error 21)"}},
        {{{"cmd", ""}, {"timeout", "0"}},
         {"timeout",
          "holds \"0\", which is not a number of seconds above zero with at most three decimals (such as 2 or 0.5)"}},
        {{{"cmd", ""}, {"files", "not a folder"}}, {"files", "is not a folder"}},
    };
    for (const Row& row : rows) {
        // Each row gets a new folder, because leftovers would change the next result: the cmd
        // folder of one row would block the cmd file of the next.
        runner::test_support::TemporaryDirectory case_folder;
        for (const auto& [name, content] : row.files) {
            // The substr drops the slash, so the 4 characters of "cmd/" become the folder cmd.
            if (name.ends_with('/'))
                std::filesystem::create_directory(case_folder.path() / name.substr(0, name.size() - 1));
            else
                case_folder.write_file(name, content);
        }
        auto inputs = cli_cases::read_case_inputs(case_folder.path());
        ASSERT_FALSE(inputs) << row.error.file;
        EXPECT_EQ(inputs.error(), row.error);
    }
}

TEST_F(CaseFolder, FilesMustBeAFolderOfItsOwnNotALinkToOne) {
    folder.write_file("cmd", "");
    folder.write_file("elsewhere/data", "x");
    // The link leads to a real folder, so a check that follows links would accept it; the link
    // itself has to be looked at.
    std::filesystem::create_directory_symlink(folder.path() / "elsewhere", folder.path() / "files");
    auto inputs = cli_cases::read_case_inputs(folder.path());
    ASSERT_FALSE(inputs);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(inputs.error(), (CaseFolderError{"files", "is not a folder"}));
}

using cli_cases::ExitExpectation;
using ExitKind = ExitExpectation::Kind;

TEST(CaseExitCode, IsOneNumberAStarOrNotZeroBetweenWhiteSpaceOrAProblemNamingTheFile) {
    struct Row {
        std::optional<std::string> content;  // none: no exitcode file
        // The alternative held here picks the branch below: an expectation for accepted content, a
        // string for the problem.
        std::variant<ExitExpectation, std::string> expected;
    };
    const std::string not_a_code = ", which is not an exit code, * or !0: ExitCodeParseError { kind: ";
    // White space is dropped around the code but not within it, so "0 1" and "! 0" are refused.
    // 2147483648 is one above the largest 32-bit int, hence TooLarge. The literal with the byte FF
    // is split because a hex escape would also take in the 0 after it.
    const Row rows[] = {
        {"0\n", ExitExpectation{ExitKind::Exactly, 0}},
        {" -1 \r\n", ExitExpectation{ExitKind::Exactly, -1}},
        {"+2", ExitExpectation{ExitKind::Exactly, 2}},
        {"*\n", ExitExpectation{ExitKind::AnyExit, 0}},
        {" !0 ", ExitExpectation{ExitKind::NonZero, 0}},
        {std::nullopt, "is missing (GOLDEN_UPDATE=1 records the tool's)"},
        {"\xFF"
         "0\n",
         "is not UTF-8 text"},
        {"zero\n", "holds \"zero\"" + not_a_code + "InvalidDigit }"},
        {"", "holds \"\"" + not_a_code + "Empty }"},
        {"0 1", "holds \"0 1\"" + not_a_code + "InvalidDigit }"},
        {"2147483648", "holds \"2147483648\"" + not_a_code + "TooLarge }"},
        // Only the two forms: no other negation, no pattern of codes.
        {"!1", "holds \"!1\"" + not_a_code + "InvalidDigit }"},
        {"**", "holds \"**\"" + not_a_code + "InvalidDigit }"},
        {"! 0", "holds \"! 0\"" + not_a_code + "InvalidDigit }"},
    };
    for (const Row& row : rows) {
        runner::test_support::TemporaryDirectory folder;
        // No value leaves the file out, while an empty string writes an empty file; the two give
        // different problems.
        if (row.content) folder.write_file("exitcode", *row.content);
        auto code = cli_cases::read_expected_exit_code(folder.path());
        if (const auto* expected = std::get_if<ExitExpectation>(&row.expected)) {
            ASSERT_TRUE(code) << code.error().problem;
            EXPECT_TRUE(code.value() == *expected) << row.content.value_or("");
        } else {
            ASSERT_FALSE(code) << code.value().code;
            EXPECT_EQ(code.error(), (CaseFolderError{"exitcode", std::get<std::string>(row.expected)}));
        }
    }
}

TEST(CaseExitCode, AStarOrNotZeroAcceptsExitsOnlyNeverASignal) {
    struct Row {
        ExitExpectation expected;
        std::optional<int> code;  // none: ended by a signal
        bool met;
    };
    // A missing code must not simply be replaced by -1 before the comparison: that is right for
    // Exactly, but NonZero would then accept a signal.
    const Row rows[] = {
        {{ExitKind::Exactly, 3}, 3, true},   {{ExitKind::Exactly, 3}, 0, false},
        {{ExitKind::Exactly, -1}, {}, true},  // a signal counts as -1, as golden files read it
        {{ExitKind::AnyExit, 0}, 0, true},   {{ExitKind::AnyExit, 0}, 255, true},
        {{ExitKind::AnyExit, 0}, {}, false}, {{ExitKind::NonZero, 0}, 1, true},
        {{ExitKind::NonZero, 0}, -2, true},  {{ExitKind::NonZero, 0}, 0, false},
        {{ExitKind::NonZero, 0}, {}, false},
    };
    // The -999 stands for a missing code in the failure message only; no row uses it as a code.
    for (const Row& row : rows)
        EXPECT_EQ(cli_cases::meets(row.expected, row.code), row.met)
            << cli_cases::exit_expectation_text(row.expected) << " against " << row.code.value_or(-999);
    // The text ends with a line feed and has a form that read_expected_exit_code accepts. The 0
    // beside AnyExit and NonZero does not show in it.
    EXPECT_EQ(cli_cases::exit_expectation_text({ExitKind::AnyExit, 0}), "*\n");
    EXPECT_EQ(cli_cases::exit_expectation_text({ExitKind::NonZero, 0}), "!0\n");
    EXPECT_EQ(cli_cases::exit_expectation_text({ExitKind::Exactly, -4}), "-4\n");
}

}  // namespace
