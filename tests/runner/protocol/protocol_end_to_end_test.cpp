// The test variables a build system sets, end to end: the protocol suite runs
// as a child with them set, and what it prints, the files it leaves and its
// exit status are checked. Runs use one worker, so cases report in start
// order and two runs of one selection report alike.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runner/platform/io_error.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/started_process.hpp"
#include "tests/runner/support/suite_process.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace runner_tests {
namespace {

using runner::test_support::ChildResult;
using runner::test_support::EnvironmentChanges;
using runner::test_support::mask_varying;
using runner::test_support::run_child;
using runner::test_support::TemporaryDirectory;

// Runs the protocol suite as a child process once or more per test, with chosen arguments and
// environment variables, and judges it from outside by status, output and files. Most tests go
// through `run_suite`; the one that kills the child starts it directly, because it must act while
// a case is still running. Files the child is told to write go into a temporary directory made for
// the test or the loop pass, so one run's leftovers cannot satisfy another's check. The suite has
// a case that fails, `charlie_fails`, so a run of everything ends with 101, while runs expected to
// end with 0 select around it. Reports of separate runs are compared only after their varying
// parts are masked.
const std::string suite = PROTOCOL_SUITE;
const std::string xmllint = XMLLINT;
const std::string junit_schema = JUNIT_SCHEMA;

const std::vector<std::string> one_worker = {"--test-threads", "1"};

// The worker option is added after the caller's arguments, so it also accompanies `--list`,
// `--help` and the malformed ones. A nullopt value among the changes stands for a variable that is
// not set, which the shard rows rely on.
ChildResult run_suite(std::vector<std::string> arguments, EnvironmentChanges environment = {}) {
    arguments.insert(arguments.end(), one_worker.begin(), one_worker.end());
    return run_child(suite, arguments, environment);
}

// The arguments that make the console format `format` (unstable ones need the switch).
std::vector<std::string> format_arguments(const std::string& format) {
    // The switch alone is not all these formats are given: the callers here also set
    // TEST_ALLOW_UNSTABLE to 1 in the child's environment.
    if (format == "json" || format == "junit") return {"-Zunstable-options", "--format", format};
    return {"--format", format};
}

// The names of the testcase elements of a JUnit document, in document order.
std::vector<std::string> junit_case_names(const std::string& document) {
    // The pattern depends on `classname` coming directly before `name`; if the writer changed that
    // order, the list would come back empty. The iterator refers into `document`, so the text must
    // live until the loop ends, and a temporary passed by the caller does. Names are returned as
    // they stand in the XML, without unescaping.
    static const std::regex testcase("<testcase classname=\"[^\"]*\" name=\"([^\"]*)\"");
    std::vector<std::string> names;
    for (auto match = std::sregex_iterator(document.begin(), document.end(), testcase); match != std::sregex_iterator();
         ++match)
        names.push_back((*match)[1].str());
    return names;
}

// The varying parts of a console report: the masks of the other end-to-end
// tests and the JSON summary's time.
std::string masked(const std::string& report) {
    // The character class takes in a sign and an exponent too, so a tiny time such as 1.5e-05 is
    // replaced whole and leaves no digits behind to differ.
    static const std::regex exec_time("\"exec_time\": [0-9.e+-]+");
    return std::regex_replace(mask_varying(report), exec_time, "\"exec_time\": T");
}

// "; N filtered out;" of the pretty summary.
std::string filtered_out_text(std::uint64_t count) { return "; " + std::to_string(count) + " filtered out;"; }

// The document --format junit prints for a run of every case.
ChildResult junit_on_stdout() { return run_suite(format_arguments("junit"), {{"TEST_ALLOW_UNSTABLE", "1"}}); }

TEST(ProtocolEndToEnd, XmlFileHoldsTheJunitDocumentWhateverTheConsoleFormat) {
    const ChildResult reference = junit_on_stdout();
    // An assertion that stops the test, since every later comparison is against this document. 101
    // is expected because the whole suite includes the failing case.
    ASSERT_EQ(reference.status, 101) << reference.err;
    // Makes sure the reference really holds a failure, so the comparisons below cover a failing
    // case's element and not just passing ones.
    ASSERT_NE(reference.out.find("<failure type=\"assert\"/>"), std::string::npos) << reference.out;
    for (const std::string format : {"pretty", "terse", "json", "junit"}) {
        SCOPED_TRACE(format);
        TemporaryDirectory folder;
        const std::string xml = (folder.path() / "test.xml").string();
        // The baseline run differs from the next one in a single variable, XML_OUTPUT_FILE, so any
        // difference left after masking comes from writing the file.
        const ChildResult console = run_suite(format_arguments(format), {{"TEST_ALLOW_UNSTABLE", "1"}});
        const ChildResult run =
            run_suite(format_arguments(format), {{"TEST_ALLOW_UNSTABLE", "1"}, {"XML_OUTPUT_FILE", xml}});
        EXPECT_EQ(run.status, 101);
        EXPECT_EQ(run.err, "");
        // The console report is the one the run prints without the file.
        EXPECT_EQ(masked(run.out), masked(console.out));
        const std::string document = folder.read_file("test.xml");
        // Only the failing case's panic line names its thread's id.
        EXPECT_EQ(mask_varying(document), mask_varying(reference.out));
        // Here both documents come from one run, so they must agree byte for byte, times and
        // thread ids included, and no mask is applied.
        if (format == "junit") {
            EXPECT_EQ(document, run.out) << "the same run's two documents";
        }
        // Nothing is left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    }
}

TEST(ProtocolEndToEnd, XmlFileIsValidAgainstTheJunitSchema) {
    // The path is empty when the build found no xmllint; the test is then skipped instead of
    // reported as failed.
    if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
    for (const std::string format : {"pretty", "terse", "json", "junit"}) {
        SCOPED_TRACE(format);
        TemporaryDirectory folder;
        const std::string xml = (folder.path() / "test.xml").string();
        (void)run_suite(format_arguments(format), {{"TEST_ALLOW_UNSTABLE", "1"}, {"XML_OUTPUT_FILE", xml}});
        // Stops here if no file was written, so that a missing document is not reported as a
        // schema error. The suite's own status is ignored, as its failing case makes it nonzero
        // anyway.
        ASSERT_TRUE(std::filesystem::exists(xml));
        // xmllint exits with a nonzero status when the document does not fit the schema, and its
        // messages on standard error say where; `--noout` keeps it from printing the document
        // back.
        const ChildResult checked = run_child(xmllint, {"--noout", "--schema", junit_schema, xml});
        EXPECT_EQ(checked.status, 0) << checked.err;
    }
}

TEST(ProtocolEndToEnd, XmlFileIsWrittenOnlyByRuns) {
    // A listing, the help text and an unknown option each end the program without running a case,
    // so none of them may create the file.
    const std::vector<std::vector<std::string>> no_run = {{"--list"}, {"--help"}, {"--bogus"}};
    for (const std::vector<std::string>& arguments : no_run) {
        TemporaryDirectory folder;
        const std::string xml = (folder.path() / "test.xml").string();
        (void)run_suite(arguments, {{"XML_OUTPUT_FILE", xml}});
        EXPECT_FALSE(std::filesystem::exists(xml)) << arguments[0];
    }
    // A run of no case still has its document.
    TemporaryDirectory folder;
    const std::string xml = (folder.path() / "test.xml").string();
    // The filter matches no case, yet the run counts as a success. The document is then compared
    // whole, with all its counters at 0, which is possible without masks because no times or
    // thread ids occur in it.
    const ChildResult run = run_suite({"no_such_case"}, {{"XML_OUTPUT_FILE", xml}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(folder.read_file("test.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><testsuites><testsuite name=\"test\" package=\"test\" "
              "id=\"0\" errors=\"0\" failures=\"0\" tests=\"0\" skipped=\"0\" ><system-out/><system-err/>"
              "</testsuite></testsuites>\n");
}

TEST(ProtocolEndToEnd, AnXmlFileThatCannotBeWrittenIsAnIoError) {
    TemporaryDirectory folder;
    // The folder `missing` is never created, so opening a file in it fails with ENOENT, the code
    // the expected message is built from.
    const std::string xml = (folder.path() / "missing" / "test.xml").string();
    const ChildResult run = run_suite({"alpha_passes"}, {{"XML_OUTPUT_FILE", xml}});
    // The one selected case passes, so 101 comes from the failed write alone: a build system must
    // not take a run without its document for a success.
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(run.err, "error: io error when listing tests: " +
                           runner::platform::debug_form(runner::platform::IoError::from_os(ENOENT)) + "\n");
    // The console report came first, whole.
    EXPECT_NE(run.out.find("test result: ok. 1 passed;"), std::string::npos) << run.out;
}

TEST(ProtocolEndToEnd, MalformedShardVariablesEndTheRunWithOneErrorLine) {
    struct Row {
        std::optional<std::string> total;
        std::optional<std::string> index;
        std::string error;
    };
    // The rows go from one variable without the other, through values that do not parse, to
    // numbers out of range. Signs and fractions fail as invalid digits, and twenty nines exceed
    // what 64 bits can hold. An index counts from 0, so with 3 shards the valid ones are 0 to 2,
    // and 3 is already refused.
    const std::vector<Row> rows = {
        {"3", std::nullopt, "TEST_TOTAL_SHARDS is set but TEST_SHARD_INDEX is not"},
        {std::nullopt, "0", "TEST_SHARD_INDEX is set but TEST_TOTAL_SHARDS is not"},
        {"x", "0", "TEST_TOTAL_SHARDS must be a number, was `x` (error: invalid digit found in string)"},
        {"-2", "0", "TEST_TOTAL_SHARDS must be a number, was `-2` (error: invalid digit found in string)"},
        {"", "0", "TEST_TOTAL_SHARDS must be a number, was `` (error: cannot parse integer from empty string)"},
        {"99999999999999999999", "0",
         "TEST_TOTAL_SHARDS must be a number, was `99999999999999999999` (error: number too large to fit in target "
         "type)"},
        {"0", "0", "TEST_TOTAL_SHARDS must not be 0"},
        {"3", "-1", "TEST_SHARD_INDEX must be a number, was `-1` (error: invalid digit found in string)"},
        {"3", "1.0", "TEST_SHARD_INDEX must be a number, was `1.0` (error: invalid digit found in string)"},
        // Values that would break the line or reach the terminal as codes are shown escaped.
        {"2\n", "0", "TEST_TOTAL_SHARDS must be a number, was `2\\n` (error: invalid digit found in string)"},
        {"3", "\x1b[2J1", "TEST_SHARD_INDEX must be a number, was `\\x1b[2J1` (error: invalid digit found in string)"},
        {"3", "1\r\t\\", "TEST_SHARD_INDEX must be a number, was `1\\r\\t\\\\` (error: invalid digit found in string)"},
        {"3", "3", "TEST_SHARD_INDEX must be less than TEST_TOTAL_SHARDS, was 3 of 3"},
        {"3", "7", "TEST_SHARD_INDEX must be less than TEST_TOTAL_SHARDS, was 7 of 3"},
    };
    for (const Row& row : rows) {
        // Each row is tried as a run and as a listing, because a build system may ask for either
        // and both have to refuse the variables in the same way.
        for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{{}, {"--list"}}) {
            SCOPED_TRACE(row.error + (arguments.empty() ? "" : " (listing)"));
            TemporaryDirectory folder;
            const std::string marker = (folder.path() / "premature").string();
            const ChildResult run = run_suite(arguments, {{"TEST_TOTAL_SHARDS", row.total},
                                                          {"TEST_SHARD_INDEX", row.index},
                                                          {"TEST_PREMATURE_EXIT_FILE", marker}});
            EXPECT_EQ(run.status, 101);
            EXPECT_EQ(run.err, "error: " + row.error + "\n");
            // Empty output shows that the variables are checked before any report begins.
            EXPECT_EQ(run.out, "");
            // Ending on a bad variable is an orderly end, so it must not look like a run that was
            // cut short.
            EXPECT_FALSE(std::filesystem::exists(marker));
        }
    }
}

TEST(ProtocolEndToEnd, ShardsTogetherRunEachCaseOnceAndCountTheOthersAsFilteredOut) {
    // Every case of the suite, ignored ones included, in name order.
    const std::vector<std::string> all = {
        "alpha_passes", "bravo_prints_and_passes", "charlie_fails", "delta_ignored",
        "echo_passes",  "foxtrot_passes",          "home_folder",   "waits_to_be_killed"};
    // Six names and not eight: the JUnit document leaves out the ignored cases, `delta_ignored`
    // and `waits_to_be_killed`.
    const std::vector<std::string> whole = junit_case_names(junit_on_stdout().out);
    ASSERT_EQ(whole.size(), 6u);
    for (int total = 1; total <= 3; ++total) {
        // A multiset keeps duplicates, so a case run by two shards shows up twice and breaks the
        // final comparison; a plain set would hide it.
        std::multiset<std::string> united;
        for (int index = 0; index < total; ++index) {
            SCOPED_TRACE(std::to_string(index) + " of " + std::to_string(total));
            TemporaryDirectory folder;
            const std::string xml = (folder.path() / "test.xml").string();
            // The status is not checked here, since it depends on whether this shard's share holds
            // `charlie_fails`.
            const ChildResult run = run_suite({}, {{"TEST_TOTAL_SHARDS", std::to_string(total)},
                                                   {"TEST_SHARD_INDEX", std::to_string(index)},
                                                   {"XML_OUTPUT_FILE", xml}});
            std::vector<std::string> share;
            // Cases are dealt out in turn by their position in the full sorted list, ignored ones
            // counted. With 3 shards, index 1 takes positions 1, 4 and 7:
            // `bravo_prints_and_passes`, `echo_passes` and `waits_to_be_killed`. The shares then
            // have 3, 3 and 2 cases.
            for (std::size_t i = 0; i < all.size(); ++i)
                if (static_cast<int>(i % total) == index) share.push_back(all[i]);
            EXPECT_NE(run.out.find("running " + std::to_string(share.size()) + " test"), std::string::npos) << run.out;
            // Cases of other shards are added to the filtered-out count: a share of 3 out of 8
            // must print "; 5 filtered out;".
            EXPECT_NE(run.out.find(filtered_out_text(all.size() - share.size())), std::string::npos) << run.out;
            for (const std::string& name : all) {
                const bool runs = std::find(share.begin(), share.end(), name) != share.end();
                // Checks both directions: a case of the share has its line in the report, ignored
                // or not, and a case of another shard has none.
                EXPECT_EQ(run.out.find("test " + name + " ... ") != std::string::npos, runs) << name;
            }
            std::vector<std::string> reported = junit_case_names(folder.read_file("test.xml"));
            united.insert(reported.begin(), reported.end());
        }
        // Taken together, the shards must give the same names as the unsharded run, with none lost
        // and none repeated; the order plays no part.
        EXPECT_EQ(united, std::multiset<std::string>(whole.begin(), whole.end())) << total << " shards";
    }
}

TEST(ProtocolEndToEnd, ListingUnderShardingListsTheShare) {
    // Index 1 of 3 gets positions 1, 4 and 7 of the sorted list, the same share a run would take,
    // with the ignored `waits_to_be_killed` included.
    const ChildResult listed = run_suite({"--list"}, {{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "1"}});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out,
              "bravo_prints_and_passes: test\n"
              "echo_passes: test\n"
              "waits_to_be_killed: test\n"
              "\n"
              "3 tests, 0 benchmarks\n");
}

TEST(ProtocolEndToEnd, ShardStatusFileIsTouched) {
    TemporaryDirectory folder;
    const std::string status_file = (folder.path() / "shard_status").string();
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{{"alpha"}, {"--list"}}) {
        // Without this, the file left by the first pass would satisfy the check of the second. On
        // the first pass there is nothing to remove, which is not an error.
        std::filesystem::remove(status_file);
        const ChildResult run =
            run_suite(arguments,
                      {{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "0"}, {"TEST_SHARD_STATUS_FILE", status_file}});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(std::filesystem::exists(status_file)) << arguments[0];
    }
    // An existing one keeps what it holds.
    folder.write_file("shard_status", "kept");
    (void)run_suite({"alpha"}, {{"TEST_SHARD_STATUS_FILE", status_file}});
    EXPECT_EQ(folder.read_file("shard_status"), "kept");
}

TEST(ProtocolEndToEnd, TestbridgeFilterIsOneMoreFilter) {
    const ChildResult alone = run_suite({}, {{"TESTBRIDGE_TEST_ONLY", "echo"}});
    EXPECT_EQ(alone.status, 0);
    // The value matches as part of a name: "echo" picks `echo_passes`, and the other 7 of the 8
    // cases count as filtered out.
    EXPECT_NE(alone.out.find("running 1 test\ntest echo_passes ... ok\n"), std::string::npos) << alone.out;
    EXPECT_NE(alone.out.find(filtered_out_text(7)), std::string::npos) << alone.out;
    // With a filter on the command line, as two filters there: either one selects.
    const ChildResult both = run_suite({"alpha"}, {{"TESTBRIDGE_TEST_ONLY", "echo"}});
    EXPECT_NE(both.out.find("running 2 tests\ntest alpha_passes ... ok\ntest echo_passes ... ok\n"), std::string::npos)
        << both.out;
    // --exact applies to it too.
    const ChildResult exact = run_suite({"--exact"}, {{"TESTBRIDGE_TEST_ONLY", "echo"}});
    // No case is called exactly "echo", so a filter that selected one case before now selects
    // none.
    EXPECT_NE(exact.out.find("running 0 tests\n"), std::string::npos) << exact.out;
}

TEST(ProtocolEndToEnd, PrematureExitFileIsGoneAfterARunThatEnds) {
    const std::vector<std::vector<std::string>> runs = {{"alpha"}, {}, {"--list"}};
    for (const std::vector<std::string>& arguments : runs) {
        TemporaryDirectory folder;
        const std::string marker = (folder.path() / "premature").string();
        const ChildResult run = run_suite(arguments, {{"TEST_PREMATURE_EXIT_FILE", marker}});
        // Without arguments the whole suite runs and `charlie_fails` makes it 101. Such a run
        // still came to its end, so its marker has to go just as after a success.
        EXPECT_EQ(run.status, arguments.empty() ? 101 : 0);
        EXPECT_FALSE(std::filesystem::exists(marker)) << run.status;
    }
}

TEST(ProtocolEndToEnd, PrematureExitFileStaysAfterAKilledRun) {
    TemporaryDirectory folder;
    const std::filesystem::path started = folder.path() / "started";
    const std::filesystem::path marker = folder.path() / "premature";
    // The case is an ignored one, so only `--ignored` gets it to run and ordinary runs do not hang
    // on it. The file `started` is the sign that the case is under way; the polling below waits
    // for it up to 600 times 50 ms, about 30 seconds.
    runner::test_support::StartedProcess process(suite, {.arguments = {"--ignored", "waits_to_be_killed"},
                                                         .changes = {{"PROTOCOL_SUITE_STARTED", started.string()},
                                                                     {"TEST_PREMATURE_EXIT_FILE", marker.string()}}});
    // Bounded: a case that never starts fails the test instead of hanging it.
    for (int i = 0; i < 600 && !std::filesystem::exists(started); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(started));
    // Seeing the marker before the kill proves that it is made ahead of the cases and not at the
    // end.
    EXPECT_TRUE(std::filesystem::exists(marker)) << "while the case runs";
    // SIGKILL cannot be caught, so the process gets no chance to remove the marker itself.
    ASSERT_EQ(::kill(process.pid(), SIGKILL), 0);
    std::optional<runner::test_support::Ending> ending = process.wait_for(std::chrono::seconds(60));
    ASSERT_TRUE(ending.has_value());
    // Confirms that the signal ended the process; after a normal exit the check that follows would
    // mean something else. That check comes after the wait, when the process can no longer change
    // the file.
    EXPECT_EQ(ending->signal, SIGKILL);
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST(ProtocolEndToEnd, TestTmpdirReceivesTheHomes) {
    TemporaryDirectory test_tmpdir;
    TemporaryDirectory system_tmpdir;
    struct Row {
        EnvironmentChanges environment;
        std::filesystem::path folder;
    };
    // The first row sets both variables to different folders, so the result shows that TEST_TMPDIR
    // wins; the other two fall back to TMPDIR.
    const std::vector<Row> rows = {
        {{{"TEST_TMPDIR", test_tmpdir.path().string()}, {"TMPDIR", system_tmpdir.path().string()}}, test_tmpdir.path()},
        // Empty counts as unset.
        {{{"TEST_TMPDIR", ""}, {"TMPDIR", system_tmpdir.path().string()}}, system_tmpdir.path()},
        {{{"TMPDIR", system_tmpdir.path().string()}}, system_tmpdir.path()},
    };
    for (const Row& row : rows) {
        // The case passes, and `--show-output` brings what a passing case printed into the report,
        // where the folder's name is looked for.
        const ChildResult run = run_suite({"home_folder", "--show-output"}, row.environment);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("home made in " + row.folder.string() + "\n"), std::string::npos) << run.out;
        // The case removed its home.
        EXPECT_TRUE(std::filesystem::is_empty(row.folder));
    }
}

}  // namespace
}  // namespace runner_tests
