// Selection, ordering and listing as a user sees them: the golden suite and
// the demo suite run as children, and each scenario's exit status, standard
// output, standard error and log file are compared whole with an expected
// file. Runs use one worker, so cases report in start order.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace runner_tests {
namespace {

using runner::test_support::EnvironmentChanges;

const std::string golden_suite = GOLDEN_SUITE;
const std::string demo_suite = DEMO_SUITE;
const std::string expected_dir = EXPECTED_DIR;
// Expected files of this platform's own, for the scenarios whose system words
// an error differently; the others are the same everywhere.
const std::string platform_expected_dir = PLATFORM_EXPECTED_DIR;

std::string expected_file(const std::string& name) {
    const std::string own = platform_expected_dir + "/" + name + ".txt";
    return std::filesystem::exists(own) ? own : expected_dir + "/" + name + ".txt";
}

// Stands for the path of a log file in a fresh temporary folder.
const std::string log_placeholder = "{LOG}";

// One run of a suite program: what to start, with which arguments and environment changes. The row
// holds everything that differs between scenarios, and the test body is the same for all.
struct Scenario {
    // It becomes part of the GoogleTest name too, so it must be unique and use only letters,
    // digits and underscores.
    std::string name;  // also the expected file's name
    const std::string* suite;
    // An argument may contain log_placeholder, alone or after an option as in --logfile={LOG}; the
    // test puts the real path in before the child starts.
    std::vector<std::string> arguments;
    EnvironmentChanges environment;
};

// Names the scenario in test listings instead of dumping its bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// Each row that uses this also passes -Zunstable-options on its command line.
const EnvironmentChanges unstable{{"TEST_ALLOW_UNSTABLE", "1"}};

const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> all = {
        // Runs of the golden suite.
        {"golden_all", &golden_suite, {"--test-threads", "1"}, {}},
        {"golden_filter_deliver", &golden_suite, {"deliver", "--test-threads", "1"}, {}},
        {"golden_exact_matches_nothing", &golden_suite, {"deliver", "--exact"}, {}},
        {"golden_exact_one", &golden_suite, {"--exact", "golden_deliver", "--test-threads", "1"}, {}},
        {"golden_filters_keep_table_order", &golden_suite, {"stop", "setup", "--test-threads=1"}, {}},
        {"golden_empty_filter", &golden_suite, {"", "--test-threads", "1"}, {}},
        {"golden_skip", &golden_suite, {"--skip", "stop", "--test-threads", "1"}, {}},
        {"golden_skip_exact", &golden_suite, {"--skip", "stop", "--exact", "--test-threads", "1"}, {}},
        {"golden_ignored", &golden_suite, {"--ignored"}, {}},
        {"golden_include_ignored", &golden_suite, {"--include-ignored", "--test-threads", "1"}, {}},
        {"golden_exclude_should_panic",
         &golden_suite,
         {"-Zunstable-options", "--exclude-should-panic", "--test-threads", "1"},
         unstable},
        {"golden_bench", &golden_suite, {"--bench", "--test-threads", "1"}, {}},
        {"golden_bench_and_test", &golden_suite, {"--bench", "--test", "--test-threads", "1"}, {}},
        {"golden_shuffle_seed_1",
         &golden_suite,
         {"-Zunstable-options", "--shuffle-seed", "1", "--test-threads", "1"},
         unstable},
        {"golden_shuffle_seed_variable_42",
         &golden_suite,
         {"-Z", "unstable-options", "--test-threads", "1"},
         {{"TEST_ALLOW_UNSTABLE", ""}, {"TEST_SHUFFLE_SEED", "42"}}},
        {"golden_shuffle_seed_0_deliver",
         &golden_suite,
         {"-Zunstable-options", "--shuffle-seed=0", "deliver", "--test-threads", "1"},
         unstable},
        {"golden_bad_test_threads", &golden_suite, {}, {{"TEST_THREADS", "0"}}},
        // Listings of the golden suite.
        {"golden_list", &golden_suite, {"--list"}, {}},
        {"golden_list_terse", &golden_suite, {"--list", "-q"}, {}},
        {"golden_list_junit", &golden_suite, {"--list", "-Zunstable-options", "--format", "junit"}, unstable},
        {"golden_list_filter", &golden_suite, {"deliver", "--list"}, {}},
        {"golden_list_ignored", &golden_suite, {"--list", "--ignored"}, {}},
        {"golden_list_terse_ignored", &golden_suite, {"--list", "--ignored", "-q"}, {}},
        {"golden_list_not_shuffled", &golden_suite, {"--list", "-Zunstable-options", "--shuffle-seed", "1"}, unstable},
        {"golden_list_reads_no_test_threads", &golden_suite, {"--list"}, {{"TEST_THREADS", "abc"}}},
        {"golden_list_logfile", &golden_suite, {"--list", "--logfile", log_placeholder}, {}},
        {"golden_list_terse_logfile", &golden_suite, {"--logfile=" + log_placeholder, "-q", "--list", "setup"}, {}},
        {"golden_list_logfile_not_creatable",
         &golden_suite,
         {"--list", "--logfile", "/nonexistent-folder/list.log"},
         {}},
        // The demo suite has ignored, expected-panic and benchmark cases.
        {"demo_list", &demo_suite, {"--list"}, {}},
        {"demo_list_exclude_should_panic",
         &demo_suite,
         {"--list", "-Zunstable-options", "--exclude-should-panic"},
         unstable},
        {"demo_list_only_ignored", &demo_suite, {"--list", "--ignored"}, {}},
        {"demo_list_logfile", &demo_suite, {"--list", "--logfile", log_placeholder, "bench", "ignored"}, {}},
        {"demo_bench_reports_plain_cases_ignored",
         &demo_suite,
         {"--bench", "ignored", "passes", "--test-threads", "1"},
         {}},
        {"demo_bench_measures", &demo_suite, {"--bench", "bench_sum", "--exact", "--test-threads", "1"}, {}},
        {"demo_benchmark_as_case", &demo_suite, {"bench_sum", "--test-threads", "1"}, {}},
        {"demo_include_ignored", &demo_suite, {"--include-ignored", "ignored", "--test-threads", "1"}, {}},
    };
    return all;
}

// Times, thread ids, source positions of failures and benchmark figures vary
// from run to run.
std::string mask(const std::string& text) {
    std::string masked = runner::test_support::mask_varying(text);
    // The match stays within one line and must end in a colon, so "panicked at a.cpp:12:5:"
    // becomes "panicked at LOCATION:". The replacement puts back the colon and the line break that
    // the pattern consumed.
    masked = std::regex_replace(masked, std::regex(R"(panicked at [^\n]*:\n)"), "panicked at LOCATION:\n");
    // Everything up to the end of the line is replaced, units included, so a scenario checks that
    // a benchmark line is present and which case it belongs to, not its figures.
    return std::regex_replace(masked, std::regex(R"(bench: [^\n]*)"), "bench: FIGURES");
}

class SelectionEndToEnd : public testing::TestWithParam<Scenario> {};

TEST_P(SelectionEndToEnd, MatchesItsExpectedFile) {
    const Scenario& scenario = GetParam();
    {
        runner::test_support::TemporaryDirectory dir;
        const std::string log = (dir.path() / "run.log").string();
        std::vector<std::string> arguments;
        for (std::string argument : scenario.arguments) {
            if (auto at = argument.find(log_placeholder); at != std::string::npos)
                argument.replace(at, log_placeholder.size(), log);
            arguments.push_back(argument);
        }
        auto run = runner::test_support::run_child(*scenario.suite, arguments, scenario.environment);
        std::string record = "status: " + std::to_string(run.status) + "\n--- stdout ---\n" + mask(run.out) +
                             "--- stderr ---\n" + mask(run.err);
        if (std::filesystem::exists(log)) record += "--- log ---\n" + dir.read_file("run.log");
        runner::test_support::expect_equals_file(record, expected_file(scenario.name));
    }
}

// The last argument names each instance after its scenario, so one can be picked with a filter
// such as *golden_list_terse; without it GoogleTest would number them.
INSTANTIATE_TEST_SUITE_P(Scenarios, SelectionEndToEnd, testing::ValuesIn(scenarios()),
                         [](const testing::TestParamInfo<Scenario>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace runner_tests
