// The command line as a user meets it: a child process per row, with its whole
// standard error, standard output and exit status compared. The runner's
// variables are unset in the child unless a row sets them, so the environment
// of the machine running the tests plays no part.

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace runner_tests {
namespace {

using runner::test_support::ChildResult;
using runner::test_support::EnvironmentChanges;

// A full path: the help text must show it unchanged.
const std::string probe = PROBE_PATH;
// Set at compile time like the path above; the help test finds help.txt in it.
const std::string expected_dir = EXPECTED_DIR;

ChildResult run_probe(const std::vector<std::string>& arguments, const EnvironmentChanges& environment = {}) {
    return runner::test_support::run_child(probe, arguments, environment);
}

// Only the plain flags share this wording. The rows for --shuffle-seed and for the json and junit
// formats spell out their message, because it says "option" or "format" instead of "flag".
std::string unstable_flag(const std::string& name) {
    return "error: The \"" + name + "\" flag is only accepted on the nightly compiler with -Z unstable-options\n";
}

// One command line that must be refused. Standard output and the exit status have no field because
// the test expects the same of every row: nothing printed and status 101.
struct RefusedCase {
    std::vector<std::string> arguments;
    EnvironmentChanges environment;
    std::string err;  // the whole standard error
};

// The type is written out so that the constant can stand beside other entries in a braced list, as
// in {allow, {"TEST_SHUFFLE_SEED", "abc"}}. The variable alone unlocks nothing: the row with
// --fail-fast and this entry is still refused, because -Z unstable-options is missing.
const std::pair<const std::string, std::optional<std::string>> allow{"TEST_ALLOW_UNSTABLE", "1"};

// Many rows hold two faults, and the expected message shows which check comes first. Faults of the
// scan win over repeats: --exact --exact --bogus names bogus. Repeats win over help: -h --help is
// refused. After help come -Z and its value, then the unstable options, then the values of the
// other options. Moving a check in the parser therefore changes the message of some row here even
// when each single check still works.
const std::vector<RefusedCase>& refused_cases() {
    // Repeats are reported in table order, not in the order typed: --exact twice followed by -q
    // --quiet names quiet. Among the values, the conflict of --include-ignored with --ignored
    // comes before a zero --test-threads, and a bad --color before a bad --format. The number
    // 18446744073709551616 is 2 to the power of 64, one more than 64 bits can hold. The texts 00
    // and +0 do parse as numbers, so they get the message about zero and not the one about digits.
    // The byte \xff is not valid UTF-8, so TEST_ALLOW_UNSTABLE counts as unset in its row.
    static const std::vector<RefusedCase> cases = {
        // Scanning: the first argument that is not understood decides the message.
        {{"--help", "--bogus"}, {}, "error: Unrecognized option: 'bogus'\n"},
        {{"-x"}, {}, "error: Unrecognized option: 'x'\n"},
        {{"--bogus=1"}, {}, "error: Unrecognized option: 'bogus'\n"},
        {{"-qx"}, {}, "error: Unrecognized option: 'x'\n"},
        {{"--=x"}, {}, "error: Unrecognized option: ''\n"},
        {{"--x"}, {}, "error: Unrecognized option: 'x'\n"},
        {{"--HELP"}, {}, "error: Unrecognized option: 'HELP'\n"},
        {{"--list=yes", "--bogus"}, {}, "error: Option 'list' does not take an argument\n"},
        {{"--bogus", "--list=yes"}, {}, "error: Unrecognized option: 'bogus'\n"},
        {{"--list="}, {}, "error: Option 'list' does not take an argument\n"},
        {{"--h=1"}, {}, "error: Option 'h' does not take an argument\n"},
        {{"--test-threads"}, {}, "error: Argument to option 'test-threads' missing\n"},
        {{"--skip"}, {}, "error: Argument to option 'skip' missing\n"},
        {{"-qZ"}, {}, "error: Argument to option 'Z' missing\n"},
        {{"--Z"}, {}, "error: Argument to option 'Z' missing\n"},
        // Repetition, checked after the scan, in table order, before help.
        {{"--exact", "--exact", "--bogus"}, {}, "error: Unrecognized option: 'bogus'\n"},
        {{"-h", "--help"}, {}, "error: Option 'help' given more than once\n"},
        {{"-hh"}, {}, "error: Option 'help' given more than once\n"},
        {{"--exact", "--exact"}, {}, "error: Option 'exact' given more than once\n"},
        {{"--exact", "--exact", "-q", "--quiet"}, {}, "error: Option 'quiet' given more than once\n"},
        {{"-Z", "a", "-Zb"}, {}, "error: Option 'Z' given more than once\n"},
        {{"--nocapture", "--nocapture", "--list", "--list"}, {}, "error: Option 'list' given more than once\n"},
        {{"--nocapture", "--nocapture"}, {}, "error: Option 'nocapture' given more than once\n"},
        {{"--help", "--color", "a", "--color", "b"}, {}, "error: Option 'color' given more than once\n"},
        // -Z and its variable.
        {{"-Z", "unstable-options", "--format", "json"},
         {},
         "error: the option `Z` is only accepted on the nightly compiler\n"},
        {{"-Zunstable-options"},
         {{"TEST_ALLOW_UNSTABLE", "\xff"}},
         "error: the option `Z` is only accepted on the nightly compiler\n"},
        {{"-Z", "foo"}, {allow}, "error: Unrecognized option to `Z`\n"},
        {{"--include-ignored", "--ignored", "-Z", "bad"}, {allow}, "error: Unrecognized option to `Z`\n"},
        {{"-Z", "bad", "--format", "json"},
         {allow, {"TEST_SHUFFLE_SEED", "abc"}},
         "error: Unrecognized option to `Z`\n"},
        // Unstable options without -Z, in check order.
        {{"--force-run-in-process"}, {}, unstable_flag("force-run-in-process")},
        {{"--fail-fast", "--exclude-should-panic"}, {}, unstable_flag("exclude-should-panic")},
        {{"--fail-fast"}, {allow}, unstable_flag("fail-fast")},
        {{"--ensure-time", "--report-time"}, {}, unstable_flag("report-time")},
        {{"--ensure-time"}, {}, unstable_flag("ensure-time")},
        {{"--shuffle-seed", "1", "--shuffle"}, {}, unstable_flag("shuffle")},
        {{"--shuffle-seed", "abc"},
         {},
         "error: The \"shuffle-seed\" option is only accepted on the nightly compiler with -Z unstable-options\n"},
        {{"--format", "json"},
         {allow},
         "error: The \"json\" format is only accepted on the nightly compiler with -Z unstable-options\n"},
        {{"--format=junit"},
         {},
         "error: The \"junit\" format is only accepted on the nightly compiler with -Z unstable-options\n"},
        // Values.
        {{"-Zunstable-options", "--shuffle-seed", "abc"},
         {allow},
         "error: argument for --shuffle-seed must be a number (error: invalid digit found in string)\n"},
        {{"-Zunstable-options", "--shuffle-seed=-5"},
         {allow},
         "error: argument for --shuffle-seed must be a number (error: invalid digit found in string)\n"},
        {{"-Zunstable-options", "--shuffle-seed="},
         {allow},
         "error: argument for --shuffle-seed must be a number (error: cannot parse integer from empty string)\n"},
        {{"-Zunstable-options", "--shuffle-seed", "18446744073709551616"},
         {allow},
         "error: argument for --shuffle-seed must be a number (error: number too large to fit in target type)\n"},
        {{"--include-ignored", "--ignored"},
         {},
         "error: the options --include-ignored and --ignored are mutually exclusive\n"},
        {{"--test-threads", "0", "--ignored", "--include-ignored"},
         {},
         "error: the options --include-ignored and --ignored are mutually exclusive\n"},
        {{"--test-threads", "-1"},
         {},
         "error: argument for --test-threads must be a number > 0 (error: invalid digit found in string)\n"},
        {{"--test-threads="},
         {},
         "error: argument for --test-threads must be a number > 0 (error: cannot parse integer from empty string)\n"},
        {{"--test-threads", "18446744073709551616"},
         {},
         "error: argument for --test-threads must be a number > 0 (error: number too large to fit in target type)\n"},
        {{"--test-threads", " 4"},
         {},
         "error: argument for --test-threads must be a number > 0 (error: invalid digit found in string)\n"},
        {{"--test-threads", "00"}, {}, "error: argument for --test-threads must not be 0\n"},
        {{"--color", "never", "--test-threads=+0"}, {}, "error: argument for --test-threads must not be 0\n"},
        {{"--color", "Always"}, {}, "error: argument for --color must be auto, always, or never (was Always)\n"},
        {{"--color="}, {}, "error: argument for --color must be auto, always, or never (was )\n"},
        {{"--format", "xml", "--color", "x"},
         {},
         "error: argument for --color must be auto, always, or never (was x)\n"},
        {{"--format", "xml"}, {}, "error: argument for --format must be pretty, terse, json or junit (was xml)\n"},
        // Values from outside stay on the error's one line, escaped.
        {{"--format", "xml\n\x1b[0m"},
         {},
         "error: argument for --format must be pretty, terse, json or junit (was xml\\n\\x1b[0m)\n"},
        {{"--color", "a\tb"}, {}, "error: argument for --color must be auto, always, or never (was a\\tb)\n"},
        {{"--bo\ngus"}, {}, "error: Unrecognized option: 'bo\\ngus'\n"},
        {{"-q", "--format", "Terse"},
         {},
         "error: argument for --format must be pretty, terse, json or junit (was Terse)\n"},
        // A refused command line prints no --logfile warning.
        {{"--logfile", "run.log", "--color", "x"},
         {},
         "error: argument for --color must be auto, always, or never (was x)\n"},
    };
    // The table is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    return cases;
}

// The brackets keep empty arguments and blanks visible in a failure message: --test-threads
// followed by " 4" becomes "[--test-threads] [ 4] ".
std::string arguments_text(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text += "[" + argument + "] ";
    return text;
}

TEST(CommandLineEndToEnd, RefusedCommandLinesPrintOneErrorLine) {
    for (const RefusedCase& c : refused_cases()) {
        SCOPED_TRACE(arguments_text(c.arguments));
        // Each row has its own process, so nothing that one parse leaves behind can change the
        // next row.
        ChildResult run = run_probe(c.arguments, c.environment);
        // The whole text is compared, so a second message or an added warning fails the row as
        // well.
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        // The probe returns 101 after printing the error of a refused command line.
        EXPECT_EQ(run.status, 101);
    }
}

// The two bytes are one character in UTF-8, an e with an acute accent. A scan that went byte by
// byte would name only \xc3, half a character. The bytes also come out as they are, while the line
// breaks and tabs in the refused rows are escaped.
TEST(CommandLineEndToEnd, AnUnknownNonAsciiShortOptionIsNamedAsTyped) {
    ChildResult run = run_probe({"-\xc3\xa9"});
    EXPECT_EQ(run.err, "error: Unrecognized option: '\xc3\xa9'\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 101);
}

// The probe adds no output of its own after accepted options, so any text seen here would come
// from parsing. Two rows set TEST_ALLOW_UNSTABLE to 0 and to the empty text: being set is what
// counts, not the value. In the last row TEST_THREADS is no number, which does no harm because
// parsing does not read it.
TEST(CommandLineEndToEnd, AcceptedCommandLinesPrintNothing) {
    const std::vector<std::pair<std::vector<std::string>, EnvironmentChanges>> cases = {
        {{}, {}},
        {{"--nocapture"}, {}},
        {{"--", "--list", "-x"}, {}},
        {{"-"}, {}},
        {{"-Z", "unstable-options", "--format", "json"}, {{"TEST_ALLOW_UNSTABLE", "0"}}},
        {{"-Zunstable-options", "--format", "junit"}, {{"TEST_ALLOW_UNSTABLE", ""}}},
        {{"--test-threads", "1"}, {{"TEST_THREADS", "abc"}}},
    };
    for (const auto& [arguments, environment] : cases) {
        SCOPED_TRACE(arguments_text(arguments));
        ChildResult run = run_probe(arguments, environment);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 0);
    }
}

// The warning goes to standard output, and the exact comparison fails if a line end is ever added.
// --list changes nothing here, because the probe stops after parsing and lists no tests. The last
// refused row covers the other side: a command line that is refused prints the error without this
// warning.
TEST(CommandLineEndToEnd, LogfileWarningHasNoLineEnd) {
    ChildResult run = run_probe({"--logfile", "run.log", "--list"});
    EXPECT_EQ(run.out, "warning: `--logfile` is deprecated");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// The first run is checked against the expected file, and its output then serves as the reference
// for every other way to ask for help.
TEST(CommandLineEndToEnd, HelpIsShownBeforeAnyCheck) {
    ChildResult first = run_probe({"--help"});
    // The program's path depends on the build folder; the rest is compared whole.
    const std::string usage = "Usage: " + probe + " [OPTIONS] [FILTERS...]\n";
    // This must stop the test on failure, because the next statement cuts off usage.size()
    // characters and would compare the wrong part, or throw when the output is shorter than that.
    ASSERT_TRUE(first.out.starts_with(usage)) << first.out;
    // The usage line is put back with a fixed program name, so that help.txt fits every build
    // folder.
    runner::test_support::expect_equals_file("Usage: PROGRAM [OPTIONS] [FILTERS...]\n" + first.out.substr(usage.size()),
                                             expected_dir + "/help.txt");
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.status, 0);

    // The last three rows add arguments that are refused without help: a zero thread count, an
    // unstable format with an unknown -Z value, and the two options that exclude each other. The
    // row -hq shows that help also works inside a group of flags, while -hh among the refused rows
    // counts as a repeat.
    const std::vector<std::vector<std::string>> spellings = {
        {"-h"},
        {"--h"},
        {"-hq"},
        {"-h", "-q"},
        {"--help", "--test-threads", "0"},
        {"--help", "--format", "json", "-Z", "x"},
        {"filter", "--help", "--include-ignored", "--ignored"},
    };
    for (const std::vector<std::string>& arguments : spellings) {
        SCOPED_TRACE(arguments_text(arguments));
        // With the unstable variable set, -Z x would get as far as the "Unrecognized option to
        // `Z`" error, as -Z foo does among the refused rows, if help did not come first.
        ChildResult run = run_probe(arguments, {{"TEST_SHUFFLE_SEED", "abc"}, allow});
        EXPECT_EQ(run.out, first.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

// The failure text names the thread's kernel id and a source position, which vary.
std::string mask_failure(const std::string& text) {
    // The position itself may hold colons, as in file.cpp:12:3, so the pattern runs to the colon
    // that ends the line. It cannot cross a line end, which keeps the message on the following
    // line whole for the comparison.
    return std::regex_replace(runner::test_support::mask_thread_ids(text), std::regex(R"(panicked at [^\n]*:\n)"),
                              "panicked at LOCATION:\n");
}

// A bad seed in the variable does not become a refused command line with one "error:" line.
// Parsing itself stops the main thread with a failure text, so the probe never reaches its own
// error output, though the status is 101 in both cases.
TEST(CommandLineEndToEnd, BadShuffleSeedVariableStopsTheMainThread) {
    // The empty text is a value like any other here and is shown as an empty pair of backquotes;
    // it does not count as unset.
    for (const std::string value : {"abc", "", "-1"}) {
        SCOPED_TRACE(value);
        ChildResult run = run_probe({"-Zunstable-options"}, {allow, {"TEST_SHUFFLE_SEED", value}});
        EXPECT_EQ(mask_failure(run.err), "\nthread 'main' (TID) panicked at LOCATION:\nTEST_SHUFFLE_SEED is `" + value +
                                             "`, should be a number.\nnote: run with `TEST_BACKTRACE=1` environment "
                                             "variable to display a backtrace\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 101);
    }
}

// The two ignored options would be refused with an "error:" line if their check came first.
// Finding the seed's failure and no "error:" shows that the variable is read before it.
TEST(CommandLineEndToEnd, ShuffleSeedVariableIsReadBeforeLaterChecks) {
    ChildResult run =
        run_probe({"-Zunstable-options", "--include-ignored", "--ignored"}, {allow, {"TEST_SHUFFLE_SEED", "x"}});
    // A search is enough here, since the test above compares the whole failure text.
    EXPECT_NE(run.err.find("TEST_SHUFFLE_SEED is `x`, should be a number."), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("error:"), std::string::npos) << run.err;
    EXPECT_EQ(run.status, 101);
}

}  // namespace
}  // namespace runner_tests
