// Accepted command lines, parsed in-process: the whole RunOptions is compared,
// so a row also catches a field that one option changes by accident.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "runner/cli/parse_command_line.hpp"
#include "runner/cli/run_options.hpp"
#include "runner/platform/thread.hpp"
#include "tests/runner/support/scoped_environment.hpp"

namespace runner::cli {
namespace {

// Every variable parsing may read, so that a row sees only the environment it names.
const char* const parser_variables[] = {"TEST_ALLOW_UNSTABLE",   "TEST_NOCAPTURE",   "TEST_SHUFFLE",
                                        "TEST_SHUFFLE_SEED",     "TEST_THREADS",     "TEST_TIME_UNIT",
                                        "TEST_TIME_INTEGRATION", "TEST_TIME_DOCTEST"};

// Sets the given variables and unsets the other parser variables for its
// lifetime, restoring what was there before.
class ParserEnvironment {
public:
    explicit ParserEnvironment(const std::vector<std::pair<std::string, std::string>>& values) {
        // All variables are unset before the given ones are set. The other order would remove the
        // row's own values again. A variable left over from the machine, such as TEST_NOCAPTURE,
        // would otherwise change the options of rows that do not name it.
        for (const char* name : parser_variables) environment_.unset(name);
        for (const auto& [name, value] : values) environment_.set(name, value);
    }

private:
    test_support::ScopedEnvironment environment_;
};

// Puts the options into one line of text, so that a failed comparison shows both sides with the
// names of their fields. A field that is missing here is not compared by any row, so a new field
// of RunOptions has to be added to this text.
std::string describe(const RunOptions& o) {
    std::ostringstream text;
    // Quotes and brackets keep an empty list apart from a list that holds one empty text: the
    // first gives [], the second ["" ]. The rows for --skip= and for the empty filter depend on
    // that.
    auto list = [&](const std::vector<std::string>& items) {
        text << "[";
        for (const std::string& item : items) text << "\"" << item << "\" ";
        text << "]";
    };
    text << "list=" << o.list << " filters=";
    list(o.filters);
    text << " exact=" << o.exact << " skip=";
    list(o.skip);
    text << " ignored_mode=" << static_cast<int>(o.ignored_mode) << " exclude_should_panic=" << o.exclude_should_panic
         << " run_tests=" << o.run_tests << " run_benchmarks=" << o.run_benchmarks
         << " force_run_in_process=" << o.force_run_in_process << " fail_fast=" << o.fail_fast
         << " log_file=" << o.log_file.value_or("<none>") << " no_capture=" << o.no_capture
         << " color=" << static_cast<int>(o.color) << " format=" << static_cast<int>(o.format)
         << " show_output=" << o.show_output
         << " test_threads=" << (o.test_threads ? std::to_string(*o.test_threads) : "<none>")
         << " shuffle=" << o.shuffle
         << " shuffle_seed=" << (o.shuffle_seed ? std::to_string(*o.shuffle_seed) : "<none>")
         << " timing=" << (o.timing ? (o.timing->enforce ? "enforce" : "report") : "<none>");
    return text.str();
}

// One accepted command line with the environment it runs in. Variables the row does not name are
// unset while it is parsed.
struct OptionsCase {
    std::string why;
    std::vector<std::string> arguments;  // after the program name
    std::vector<std::pair<std::string, std::string>> environment;
    // Starting from the defaults keeps a row down to what its arguments change, and a function
    // with an empty body says that nothing changes.
    std::function<void(RunOptions&)> expect;  // turns the defaults into the expected options
};

// The rows cover the command line alone first, then the capture options with TEST_NOCAPTURE, then
// what -Z unlocks, and last the shuffle variables and TEST_THREADS. Some rows pair a bad value
// with a reason not to read it: TEST_SHUFFLE_SEED=abc is accepted without unstable options, and
// also when --shuffle-seed gives the seed.
const std::vector<OptionsCase>& options_cases() {
    static const std::vector<OptionsCase> cases = {
        {"no arguments give the defaults", {}, {}, [](RunOptions&) {}},
        {"a filter after an option",
         {"--exact", "golden_setup"},
         {},
         [](RunOptions& o) {
             o.exact = true;
             o.filters = {"golden_setup"};
         }},
        {"a filter before an option",
         {"golden_setup", "--exact"},
         {},
         [](RunOptions& o) {
             o.exact = true;
             o.filters = {"golden_setup"};
         }},
        {"filters around options keep their order",
         {"b", "--list", "a", "--test-threads", "2", "c"},
         {},
         [](RunOptions& o) {
             o.list = true;
             // The 2 is taken as the value of --test-threads and does not become a filter.
             o.filters = {"b", "a", "c"};
             o.test_threads = 2;
         }},
        {"-- turns later options into filters",
         {"--", "--list", "-q"},
         {},
         [](RunOptions& o) {
             // The -- itself is dropped; only what follows it is kept.
             o.filters = {"--list", "-q"};
         }},
        {"a lone dash and the empty text are filters",
         {"-", ""},
         {},
         [](RunOptions& o) {
             // A dash with no letter after it names no option, and the empty text is kept as a
             // filter, not skipped.
             o.filters = {"-", ""};
         }},
        {"skip values keep their order, one may start with a dash",
         {"--skip", "b", "--skip=-a", "--skip", "--list"},
         {},
         [](RunOptions& o) {
             // A value option takes the next argument whatever it looks like. The last --skip
             // therefore swallows --list, and the list option stays off.
             o.skip = {"b", "-a", "--list"};
         }},
        {"an attached value may hold '='", {"--skip=a=b"}, {}, [](RunOptions& o) { o.skip = {"a=b"}; }},
        {"an attached value may be empty", {"--skip="}, {}, [](RunOptions& o) { o.skip = {""}; }},
        {"--test-threads with a plus sign", {"--test-threads=+4"}, {}, [](RunOptions& o) { o.test_threads = 4; }},
        {"--test-threads at its largest",
         {"--test-threads", "18446744073709551615"},
         {},
         [](RunOptions& o) { o.test_threads = UINT64_MAX; }},
        {"-q gives terse", {"-q"}, {}, [](RunOptions& o) { o.format = ReportFormat::Terse; }},
        {"--quiet gives terse", {"--quiet"}, {}, [](RunOptions& o) { o.format = ReportFormat::Terse; }},
        {"an explicit format wins over -q", {"-q", "--format", "pretty"}, {}, [](RunOptions&) {}},
        {"--format terse", {"--format=terse"}, {}, [](RunOptions& o) { o.format = ReportFormat::Terse; }},
        {"colours", {"--color", "never"}, {}, [](RunOptions& o) { o.color = ColorMode::Never; }},
        {"colours", {"--color=always"}, {}, [](RunOptions& o) { o.color = ColorMode::Always; }},
        {"colours", {"--color", "auto"}, {}, [](RunOptions&) {}},
        {"--bench alone runs no tests",
         {"--bench"},
         {},
         [](RunOptions& o) {
             // Asking for benchmarks alone turns the tests off. Tests are on by default, which is
             // why the row with both --test and --bench only has to set run_benchmarks.
             o.run_benchmarks = true;
             o.run_tests = false;
         }},
        {"--bench with --test runs both", {"--test", "--bench"}, {}, [](RunOptions& o) { o.run_benchmarks = true; }},
        {"--test alone changes nothing", {"--test"}, {}, [](RunOptions&) {}},
        {"--include-ignored", {"--include-ignored"}, {}, [](RunOptions& o) { o.ignored_mode = IgnoredMode::Include; }},
        {"--ignored", {"--ignored"}, {}, [](RunOptions& o) { o.ignored_mode = IgnoredMode::Only; }},
        {"--show-output", {"--show-output"}, {}, [](RunOptions& o) { o.show_output = true; }},
        {"-- ends option scanning even for --help",
         {"--", "--help"},
         {},
         [](RunOptions& o) { o.filters = {"--help"}; }},

        {"--no-capture", {"--no-capture"}, {}, [](RunOptions& o) { o.no_capture = true; }},
        {"the hidden --nocapture", {"--nocapture"}, {}, [](RunOptions& o) { o.no_capture = true; }},
        {"both capture spellings are different options",
         {"--no-capture", "--nocapture"},
         {},
         [](RunOptions& o) { o.no_capture = true; }},
        {"TEST_NOCAPTURE empty means no capture",
         {},
         {{"TEST_NOCAPTURE", ""}},
         [](RunOptions& o) { o.no_capture = true; }},
        {"TEST_NOCAPTURE 0 keeps capture", {}, {{"TEST_NOCAPTURE", "0"}}, [](RunOptions&) {}},
        {"TEST_NOCAPTURE is compared as text, not as a number",
         {},
         {{"TEST_NOCAPTURE", "00"}},
         [](RunOptions& o) { o.no_capture = true; }},
        {"--no-capture wins over TEST_NOCAPTURE 0",
         {"--no-capture"},
         {{"TEST_NOCAPTURE", "0"}},
         [](RunOptions& o) { o.no_capture = true; }},
        {"TEST_NOCAPTURE not valid UTF-8 counts as unset", {}, {{"TEST_NOCAPTURE", "\xff"}}, [](RunOptions&) {}},

        {"TEST_ALLOW_UNSTABLE set to 0 still allows -Z",
         {"-Z", "unstable-options", "--format", "json"},
         {{"TEST_ALLOW_UNSTABLE", "0"}},
         [](RunOptions& o) { o.format = ReportFormat::Json; }},
        {"TEST_ALLOW_UNSTABLE empty still allows -Z",
         {"-Zunstable-options", "--format=junit"},
         {{"TEST_ALLOW_UNSTABLE", ""}},
         [](RunOptions& o) { o.format = ReportFormat::Junit; }},
        {"--Z is -Z",
         {"--Z=unstable-options", "--shuffle"},
         {{"TEST_ALLOW_UNSTABLE", "1"}},
         [](RunOptions& o) { o.shuffle = true; }},
        {"-Z at the end of a group of flags",
         {"-qZ", "unstable-options", "--fail-fast"},
         {{"TEST_ALLOW_UNSTABLE", "1"}},
         [](RunOptions& o) {
             // In a group, q is a flag of its own and Z, as the last letter, takes its value from
             // the next argument.
             o.format = ReportFormat::Terse;
             o.fail_fast = true;
         }},
        {"every unstable flag",
         {"-Z", "unstable-options", "--force-run-in-process", "--exclude-should-panic", "--fail-fast", "--shuffle",
          "--shuffle-seed", "0"},
         {{"TEST_ALLOW_UNSTABLE", "1"}},
         [](RunOptions& o) {
             o.force_run_in_process = true;
             o.exclude_should_panic = true;
             o.fail_fast = true;
             o.shuffle = true;
             // Zero is a seed like any other and must not be mistaken for a missing one.
             o.shuffle_seed = 0;
         }},
        {"--report-time reports",
         {"-Z", "unstable-options", "--report-time"},
         {{"TEST_ALLOW_UNSTABLE", "1"}},
         [](RunOptions& o) { o.timing = engine::TimingOptions{}; }},
        {"--ensure-time enforces",
         {"-Z", "unstable-options", "--ensure-time"},
         {{"TEST_ALLOW_UNSTABLE", "1"}},
         [](RunOptions& o) { o.timing = engine::TimingOptions{.enforce = true}; }},

        {"TEST_SHUFFLE is not read without unstable options", {}, {{"TEST_SHUFFLE", "1"}}, [](RunOptions&) {}},
        {"TEST_SHUFFLE with unstable options",
         {"-Zunstable-options"},
         {{"TEST_ALLOW_UNSTABLE", "1"}, {"TEST_SHUFFLE", ""}},
         [](RunOptions& o) { o.shuffle = true; }},
        {"TEST_SHUFFLE 0",
         {"-Zunstable-options"},
         {{"TEST_ALLOW_UNSTABLE", "1"}, {"TEST_SHUFFLE", "0"}},
         [](RunOptions&) {}},
        {"TEST_SHUFFLE_SEED is not read without unstable options",
         {},
         {{"TEST_SHUFFLE_SEED", "abc"}},
         [](RunOptions&) {}},
        {"TEST_SHUFFLE_SEED with unstable options",
         {"-Zunstable-options"},
         {{"TEST_ALLOW_UNSTABLE", "1"}, {"TEST_SHUFFLE_SEED", "+42"}},
         [](RunOptions& o) { o.shuffle_seed = 42; }},
        {"TEST_SHUFFLE_SEED is not read when --shuffle-seed is given",
         {"-Zunstable-options", "--shuffle-seed", "3"},
         {{"TEST_ALLOW_UNSTABLE", "1"}, {"TEST_SHUFFLE_SEED", "abc"}},
         [](RunOptions& o) { o.shuffle_seed = 3; }},
        {"TEST_SHUFFLE_SEED not valid UTF-8 counts as unset",
         {"-Zunstable-options"},
         {{"TEST_ALLOW_UNSTABLE", "1"}, {"TEST_SHUFFLE_SEED", "\xff"}},
         [](RunOptions&) {}},
        {"TEST_THREADS is not read while parsing", {}, {{"TEST_THREADS", "abc"}}, [](RunOptions&) {}},
    };
    // Built once and kept until the program ends, so callers may hold on to the reference.
    return cases;
}

TEST(ParseCommandLine, AcceptedCommandLinesGiveTheirOptions) {
    for (const OptionsCase& c : options_cases()) {
        SCOPED_TRACE(c.why);
        // Must come before the parser is called, which reads the variables. It ends with the
        // loop's round, so each row starts again from the environment the tests were started in.
        ParserEnvironment environment(c.environment);
        // The first argument is the program's name and is not parsed: no row expects it among the
        // filters. Without it the row's own first argument would be taken for the name.
        std::vector<std::string> arguments = {"golden_yop"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ParseResult result = parse_command_line(arguments);
        // The pointer leads into `result`, which has to outlive it, and is null when the command
        // line was refused.
        const RunOptions* options = std::get_if<RunOptions>(&result);
        // The parser's message is reported before the assertion below ends the test, since that
        // one could only say that there are no options.
        if (auto* error = std::get_if<CommandLineError>(&result)) ADD_FAILURE() << "refused: " << error->message;
        ASSERT_NE(options, nullptr);
        RunOptions expected;
        c.expect(expected);
        EXPECT_EQ(describe(*options), describe(expected));
    }
}

// A value for TEST_THREADS, or none when the variable is to be unset, with the thread count that
// must follow.
struct ThreadCountCase {
    std::optional<std::string> variable;
    std::uint64_t expected;
};

TEST(DefaultThreadCount, ReadsTestThreadsOnEveryCall) {
    // The expected count whenever the variable gives none. It is asked from the platform, so the
    // test holds on machines of any size.
    const std::uint64_t processors = platform::logical_processor_count();
    const ThreadCountCase cases[] = {
        {std::nullopt, processors},
        {"3", 3},
        {"+2", 2},
        {"\xff", processors},  // not valid UTF-8: counts as unset
        {"18446744073709551615", UINT64_MAX},
    };
    // The variable changes between calls within one process. A count remembered from the first
    // row, which leaves it unset, would fail one of the later rows.
    for (const ThreadCountCase& c : cases) {
        SCOPED_TRACE(c.variable.value_or("<unset>"));
        std::vector<std::pair<std::string, std::string>> values;
        // Without a value the list stays empty, and ParserEnvironment then leaves TEST_THREADS
        // unset.
        if (c.variable) values.emplace_back("TEST_THREADS", *c.variable);
        ParserEnvironment environment(values);
        EXPECT_EQ(default_thread_count(), c.expected);
    }
}

TEST(DefaultThreadCountDeathTest, StopsTheRunOnABadTestThreads) {
    // In this style GoogleTest starts the test program anew for each death check instead of only
    // forking it, which is sturdier when other threads exist. The new process runs this test again
    // up to the same check and so sets the variable itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Zero is refused in both spellings, and the empty text is refused too where an unset variable
    // would give the processor count. The last value is one more than the largest accepted in the
    // test above.
    for (const char* value : {"0", "00", "", "abc", "-1", " 2", "18446744073709551616"}) {
        SCOPED_TRACE(value);
        ParserEnvironment environment(std::vector<std::pair<std::string, std::string>>{{"TEST_THREADS", value}});
        // Only what both gtest regex flavours know (Windows builds have the simple one).
        std::string message = std::string("thread 'main' \\(.+\\) panicked at .+:\nTEST_THREADS is `") + value +
                              "`, should be a positive integer\\.\n";
        // The call ends its process, so it runs in a child and the loop goes on here. The thread
        // id and source position vary and are matched by .+ in the pattern. The value goes into
        // the pattern unescaped, which works because none of these values holds a character with a
        // special meaning there; a value such as +0 would need escaping.
        EXPECT_EXIT(default_thread_count(), testing::ExitedWithCode(101), message);
    }
}

// Always and Never decide alone; Auto gives colour only when the output is a terminal and capture
// is on.
TEST(UseColor, AlwaysNeverOrTerminalWithCapture) {
    struct Case {
        ColorMode mode;
        bool no_capture;
        bool terminal;
        bool expected;
    };
    // The rows for Always have no terminal and those for Never have one, which is the setting that
    // would speak for the opposite answer. Auto is tried with all four combinations, and only one
    // of them gives colour.
    const Case cases[] = {
        {ColorMode::Always, false, false, true}, {ColorMode::Always, true, false, true},
        {ColorMode::Never, false, true, false},  {ColorMode::Never, true, true, false},
        {ColorMode::Auto, false, true, true},    {ColorMode::Auto, true, true, false},
        {ColorMode::Auto, false, false, false},  {ColorMode::Auto, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(use_color(c.mode, c.no_capture, c.terminal), c.expected)
            << static_cast<int>(c.mode) << " no_capture " << c.no_capture << " terminal " << c.terminal;
    }
}

}  // namespace
}  // namespace runner::cli
