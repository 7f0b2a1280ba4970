/*
 * Holds the option table as compile-time data and gives read access to it. The parser and the help
 * text work from the same rows, so an option's names, arity and description are stated once. A
 * row's position is its identity: lookups turn an OptionId into an index without searching, and a
 * compile-time check keeps the rows in enum order. The table never changes after compilation, so
 * it can be read at any time and from any thread.
 */
#include "runner/cli/option_table.hpp"

namespace runner::cli {
namespace {

// The help text starts a new row at each '\n' and drops the empty lines. It also breaks long
// lines: "Threshold values for colorized output can be" is 44 characters, and "configured" would
// make it 55, over the limit of 54.
constexpr std::string_view report_time_description =
    "Show execution time of each test.\n"
    "\n"
    "Threshold values for colorized output can be configured via\n"
    "`TEST_TIME_UNIT`, `TEST_TIME_INTEGRATION` and\n"
    "`TEST_TIME_DOCTEST` environment variables.\n"
    "\n"
    "Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "Durations must be specified in milliseconds, e.g. `500,2000` means that the warn time\n"
    "is 0.5 seconds, and the critical time is 2 seconds.\n"
    "\n"
    "Not available for --format=terse";

// The first line is 55 characters, one more than a help row holds, so "error." lands on a row of
// its own.
constexpr std::string_view ensure_time_description =
    "Treat excess of the test execution time limit as error.\n"
    "\n"
    "Threshold values for this option can be configured via\n"
    "`TEST_TIME_UNIT`, `TEST_TIME_INTEGRATION` and\n"
    "`TEST_TIME_DOCTEST` environment variables.\n"
    "\n"
    "Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "\n"
    "`CRITICAL_TIME` here means the limit that should not be exceeded by test.";

// A new option needs an enumerator before NoCaptureHidden, from which option_count is computed,
// and a row at the same position here. Too many rows do not compile; a missing one leaves a zeroed
// row at the end, whose id 0 fails the order check below. The string views point at literals,
// which live as long as the program.
constexpr std::array<OptionSpec, option_count> table{{
    {OptionId::IncludeIgnored, '\0', "include-ignored", Arity::Flag, "", "Run ignored and not ignored tests", false},
    {OptionId::Ignored, '\0', "ignored", Arity::Flag, "", "Run only ignored tests", false},
    // Every case runs inside the runner's process here, so there is no mode
    // for this flag to switch away from; it is accepted for compatibility.
    {OptionId::ForceRunInProcess, '\0', "force-run-in-process", Arity::Flag, "",
     "Forces tests to run in-process when a failing test would abort the whole process "
     "(tests always run in-process in this runner)",
     false},
    {OptionId::ExcludeShouldPanic, '\0', "exclude-should-panic", Arity::Flag, "",
     "Excludes tests marked as expecting a panic (any .should_panic other than PanicExpectation::none())", false},
    {OptionId::Test, '\0', "test", Arity::Flag, "", "Run tests and not benchmarks", false},
    {OptionId::Bench, '\0', "bench", Arity::Flag, "", "Run benchmarks instead of tests", false},
    {OptionId::List, '\0', "list", Arity::Flag, "", "List all tests and benchmarks", false},
    {OptionId::FailFast, '\0', "fail-fast", Arity::Flag, "", "Don't start new tests after the first failure", false},
    {OptionId::Help, 'h', "help", Arity::Flag, "", "Display this message", false},
    {OptionId::Logfile, '\0', "logfile", Arity::Value, "PATH", "Write logs to the specified file (deprecated)", false},
    {OptionId::NoCapture, '\0', "no-capture", Arity::Flag, "",
     "don't capture stdout/stderr of each task, allow printing directly", false},
    {OptionId::TestThreads, '\0', "test-threads", Arity::Value, "n_threads",
     "Number of threads used for running tests in parallel", false},
    {OptionId::Skip, '\0', "skip", Arity::RepeatableValue, "FILTER",
     "Skip tests whose names contain FILTER (this flag can be used multiple times)", false},
    {OptionId::Quiet, 'q', "quiet", Arity::Flag, "",
     "Display one character per test instead of one line. Alias to --format=terse", false},
    {OptionId::Exact, '\0', "exact", Arity::Flag, "", "Exactly match filters rather than by substring", false},
    {OptionId::Color, '\0', "color", Arity::Value, "auto|always|never",
     "Configure coloring of output:\n"
     "auto   = colorize if stdout is a tty and tests are run on serially (default);\n"
     "always = always colorize output;\n"
     "never  = never colorize output;",
     false},
    {OptionId::Format, '\0', "format", Arity::Value, "pretty|terse|json|junit",
     "Configure formatting of output:\n"
     "pretty = Print verbose output;\n"
     "terse  = Display one character per test;\n"
     "json   = Output a json document;\n"
     "junit  = Output a JUnit document",
     false},
    {OptionId::ShowOutput, '\0', "show-output", Arity::Flag, "", "Show captured stdout of successful tests", false},
    {OptionId::Z, 'Z', "", Arity::Value, "unstable-options",
     "Enable nightly-only flags:\n"
     "unstable-options = Allow use of experimental features",
     false},
    {OptionId::ReportTime, '\0', "report-time", Arity::Flag, "", report_time_description, false},
    {OptionId::EnsureTime, '\0', "ensure-time", Arity::Flag, "", ensure_time_description, false},
    {OptionId::Shuffle, '\0', "shuffle", Arity::Flag, "", "Run tests in random order", false},
    {OptionId::ShuffleSeed, '\0', "shuffle-seed", Arity::Value, "SEED",
     "Run tests in random order; seed the random number generator with SEED", false},
    {OptionId::NoCaptureHidden, '\0', "nocapture", Arity::Flag, "", "Deprecated, use `--no-capture`", true},
}};

// The parser indexes the table by OptionId, so the rows must stand in enum order.
constexpr bool rows_in_id_order() {
    // If the rows of Test (4) and Bench (5) were swapped, index 4 would hold id 5 and the check
    // would fail.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t>(table[i].id) != i) return false;
    return true;
}
// Turns a misplaced row into a build error; otherwise option_spec would quietly return another
// option's row.
static_assert(rows_in_id_order());

}  // namespace

// The span refers to the static table, so it and references to its rows stay valid for the whole
// run. Its fixed extent carries the row count in the type.
std::span<const OptionSpec, option_count> option_table() { return table; }

// Gives the name without dashes: "test-threads" for TestThreads, "Z" for the one row without a
// long name.
std::string display_name(const OptionSpec& spec) {
    if (!spec.long_name.empty()) return std::string(spec.long_name);
    // Relies on the spec having at least one name, as every row does; with neither, the result
    // would be a single '\0' character, not an empty string.
    return std::string(1, spec.short_name);
}

}  // namespace runner::cli
