// The declared forms of cases end to end (cases that skip themselves, cases
// grouped in suites, template cases, fixture cases, sections): a suite of each listed and run in every format, its
// whole output compared with expected files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

// EXPECTED_DIR and the names of the suites are macros that the build has to define; the code here
// does not set them.
const std::string expected_dir = EXPECTED_DIR;
// Passed to every child, including the runs that do not use -Z.
const EnvironmentChanges unstable = {{"TEST_ALLOW_UNSTABLE", "1"}};

// The masks apply from the inside out, each to the result of the one before. The expected files
// are compared with the masked text, so they must hold the masked form and not the raw output.
std::string masked(const std::string& out) { return mask_source_separators(mask_exec_times(mask_varying(out))); }

// One start of a suite and what must come of it.
struct Run {
    const char* why;
    // Handed over as separate strings, so a name with spaces or angle brackets stays a single
    // argument.
    std::vector<std::string> arguments;
    // The exit status. In the tables below it is 0 for listings and for the chosen single cases,
    // and 101 for runs of a whole suite, which contain failures on purpose.
    int status;
    // A file name inside expected_dir.
    const char* expected;
};

// Starts the suite once for each row as a process of its own, so no row sees state left by
// another. Status, standard error and output are checked separately, and a mismatch in the first
// two does not stop the rest.
void expect_runs(const char* suite, const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        SCOPED_TRACE(run.why);
        ChildResult result = run_child(suite, run.arguments, unstable);
        EXPECT_EQ(result.status, run.status);
        // Must be empty even when the status is 101, so the report of the failing cases is
        // expected on standard output. It is compared without masks.
        EXPECT_EQ(result.err, "");
        expect_equals_file(masked(result.out), expected_dir + "/" + run.expected);
    }
}

// One thread keeps the cases from running side by side, so that their records come in an order
// that a file can fix. The listings need no such argument.
const std::vector<std::string> json = {"--format", "json", "--test-threads", "1", "-Z", "unstable-options"};
const std::vector<std::string> junit = {"--format", "junit", "--test-threads", "1", "-Z", "unstable-options"};

// A skip does not make a run fail: the run of a single skipped case ends with 0. The whole suite
// ends with 101 because of the case in which a check failed before the skip.
TEST(SkippedCases, ReportedAsIgnoredWithTheirReasonInEveryFormat) {
    expect_runs(SKIP_SUITE,
                {
                    {"listed as cases that are not ignored", {"--list"}, 0, "skip_suite_list.txt"},
                    {"pretty run: reasons, and a check failed before its skip fails",
                     {"--test-threads", "1"},
                     101,
                     "skip_suite_run.txt"},
                    {"terse run", {"--format", "terse", "--test-threads", "1"}, 101, "skip_suite_terse.txt"},
                    {"terse run of the one skipped case names its reason",
                     {"--format", "terse", "--exact", "skips_without_a_network"},
                     0,
                     "skip_suite_terse_one.txt"},
                    {"JSON run", json, 101, "skip_suite_json.txt"},
                    {"JUnit run", junit, 101, "skip_suite_junit.txt"},
                });
}

// The full name joins suite, case and table row with ::, as in printer::pads_to_width::narrow. A
// plain argument such as printer:: picks by a part of the name, while --exact takes the whole
// name. The row picked that way passes alone, so its status is 0 while the whole suite gives 101.
TEST(SuiteCases, NamedAfterTheirSuiteInListingsFiltersAndEveryFormat) {
    expect_runs(SUITE_ATTRIBUTE_SUITE,
                {
                    {"listed by suite", {"--list"}, 0, "suite_attribute_list.txt"},
                    {"discovery records",
                     {"--list", "--format", "json", "-Z", "unstable-options"},
                     0,
                     "suite_attribute_discovery.txt"},
                    {"a filter picks one suite", {"--list", "printer::"}, 0, "suite_attribute_list_filtered.txt"},
                    {"an exact name picks a table row in a suite",
                     {"--exact", "printer::pads_to_width::narrow"},
                     0,
                     "suite_attribute_exact_row.txt"},
                    {"pretty run", {"--test-threads", "1"}, 101, "suite_attribute_run.txt"},
                    {"terse run", {"--format", "terse", "--test-threads", "1"}, 101, "suite_attribute_terse.txt"},
                    {"JSON run", json, 101, "suite_attribute_json.txt"},
                    {"JUnit run: classed by suite", junit, 101, "suite_attribute_junit.txt"},
                });
}

// The type is part of the case's name as it was written, with the comma and the space in
// std::map<int, long>, so --exact needs the same spelling. That one type passes alone, while the
// runs of the whole suite end with 101.
TEST(TemplateCases, OneCasePerTypeNamedAsWrittenInListingsFiltersAndEveryFormat) {
    expect_runs(TEMPLATE_SUITE,
                {
                    {"listed by type", {"--list"}, 0, "template_list.txt"},
                    {"discovery records: each type at the declaration's name",
                     {"--list", "--format", "json", "-Z", "unstable-options"},
                     0,
                     "template_discovery.txt"},
                    {"a filter picks one template", {"--list", "is_signed::"}, 0, "template_list_filtered.txt"},
                    {"an exact name picks one type",
                     {"--exact", "starts_empty::<std::map<int, long>>"},
                     0,
                     "template_exact_type.txt"},
                    {"pretty run", {"--test-threads", "1"}, 101, "template_run.txt"},
                    {"terse run", {"--format", "terse", "--test-threads", "1"}, 101, "template_terse.txt"},
                    {"JSON run", json, 101, "template_json.txt"},
                    {"JUnit run", junit, 101, "template_junit.txt"},
                });
}

// The run with --show-output has an expected file of its own beside the plain run, since it also
// prints the output of cases that pass. That is where the order of set-up, body and tear-down can
// be read for them too.
TEST(FixtureCases, SetUpAndTearDownAroundEveryBodyInListingsAndEveryFormat) {
    expect_runs(
        FIXTURE_SUITE,
        {
            {"listed", {"--list"}, 0, "fixture_list.txt"},
            {"discovery records: each at its name",
             {"--list", "--format", "json", "-Z", "unstable-options"},
             0,
             "fixture_discovery.txt"},
            {"pretty run: failures of set-up, body and tear-down", {"--test-threads", "1"}, 101, "fixture_run.txt"},
            {"every case's output: set-up and tear-down around each body",
             {"--test-threads", "1", "--show-output"},
             101,
             "fixture_run_show_output.txt"},
            {"terse run", {"--format", "terse", "--test-threads", "1"}, 101, "fixture_terse.txt"},
            {"JSON run", json, 101, "fixture_json.txt"},
            {"JUnit run", junit, 101, "fixture_junit.txt"},
        });
}

// The suite is listed as cases, and the paths through the sections show up when the cases run. The
// plain run fixes the failures of the paths, and the one with --show-output also fixes how often
// the code around the sections ran.
TEST(SectionCases, OneRunPerPathEachFailureNamingItsSectionsInEveryFormat) {
    expect_runs(SECTIONS_SUITE,
                {
                    {"listed as cases", {"--list"}, 0, "sections_list.txt"},
                    {"pretty run: failures of every path", {"--test-threads", "1"}, 101, "sections_run.txt"},
                    {"every run's output: code outside the sections on every path",
                     {"--test-threads", "1", "--show-output"},
                     101,
                     "sections_run_show_output.txt"},
                    {"terse run", {"--format", "terse", "--test-threads", "1"}, 101, "sections_terse.txt"},
                    {"JSON run", json, 101, "sections_json.txt"},
                    {"JUnit run", junit, 101, "sections_junit.txt"},
                });
}

}  // namespace
}  // namespace runner::test_support
