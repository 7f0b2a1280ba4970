// Runs the built cli_cases as a child process against folders of cases for
// real tools (sort, and a script that never ends) and compares its exit
// status and its whole output with the files in expected/. Masked are times,
// thread ids, and the folders that differ between machines and runs.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/started_process.hpp"
#include "tests/runner/support/suite_process.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using runner::test_support::ChildResult;
using runner::test_support::EnvironmentChanges;
using runner::test_support::TemporaryDirectory;

// The folder with the case folders, the hanging tool and the expected reports, fixed at compile
// time by a macro.
const std::string here = CLI_CASES_TESTS;
const std::string expected_dir = here + "/expected";

// A run of cli_cases with its homes in a temporary folder of its own, its
// cases one at a time so that the report's order is fixed, and sort's
// messages and order those of the C locale.
struct CliCasesRun {
    fs::path cases;
    std::string tool = "sort";
    std::vector<std::string> arguments = {};
    // A value sets the variable for the child, and nullopt takes it away. An empty string is a
    // third state, which cli_cases reports as empty rather than not set.
    EnvironmentChanges changes = {};

    ChildResult run(const TemporaryDirectory& temp) const {
        EnvironmentChanges all = changes;
        all.try_emplace("CLI_CASES_DIR", cases.string());
        all.try_emplace("CLI_CASES_TOOL", tool);
        all.try_emplace("GOLDEN_UPDATE", std::nullopt);
        all["LC_ALL"] = "C";
        all.try_emplace("TMPDIR", temp.path().string());
        std::vector<std::string> with_one_thread = arguments;
        with_one_thread.insert(with_one_thread.begin(), "--test-threads=1");
        return runner::test_support::run_child(CLI_CASES, with_one_thread, all);
    }
};

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty: it would match at each position and the text would grow
    // without end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Status, standard output and standard error in one text, `folder` shown as <cases>.
std::string report(const ChildResult& result, const fs::path& folder) {
    std::string text = "status " + std::to_string(result.status) + "\n--- standard output\n" + result.out +
                       "--- standard error\n" + result.err;
    // The case folder goes first because it can lie inside `here`. The other way round,
    // "<tests>/sort_cases" would be left in the text and no longer match `folder`.
    replace_all(text, folder.string(), "<cases>");
    replace_all(text, here, "<tests>");
    return runner::test_support::mask_varying(text);
}

// Used on the folder that run() passes as TMPDIR. The homes are made there, so an entry that
// remains after a run is a home that was not removed.
bool is_empty_folder(const fs::path& folder) { return fs::is_empty(folder); }

TEST(CliCases, RunsEveryCaseOfAFolderAndShowsWhatDiffers) {
    TemporaryDirectory temp;
    // Only the case "env removes a variable" runs sort without it, and so
    // only there does an option after a file name stay an option.
    const CliCasesRun run{.cases = here + "/sort_cases", .changes = {{"POSIXLY_CORRECT", "1"}}};
    const ChildResult result = run.run(temp);
    // The status is part of the compared report. It has no check of its own here, since the folder
    // holds cases that are meant to fail.
    runner::test_support::expect_equals_file(report(result, run.cases), expected_dir + "/sort_cases.txt");
    EXPECT_TRUE(is_empty_folder(temp.path())) << "a home was left behind";
}

// Cases for sh: every mismatch of a case in one failure at the file that
// disagrees, a wrong exit code with what the tool wrote, placeholders and
// patterns, steps, after/, the shared env and files/, * and !0, an argument
// with a line feed.
TEST(CliCases, ReportsEveryMismatchOfACaseAtTheFileThatDisagrees) {
    TemporaryDirectory temp;
    const CliCasesRun run{.cases = here + "/shell_cases", .tool = "sh"};
    const ChildResult result = run.run(temp);
    runner::test_support::expect_equals_file(report(result, run.cases), expected_dir + "/shell_cases.txt");
    EXPECT_TRUE(is_empty_folder(temp.path())) << "a home was left behind";
}

// The JUnit report classes each case by its folder of cases and carries the
// same failure text, the diffs alone.
TEST(CliCases, TheJunitReportNamesTheFolderOfCasesAsTheClass) {
    TemporaryDirectory temp;
    const CliCasesRun run{.cases = here + "/shell_cases",
                          .tool = "sh",
                          .arguments = {"--format", "junit", "-Z", "unstable-options", "--exact", "--",
                                        "all mismatches at once", "any exit"},
                          .changes = {{"TEST_ALLOW_UNSTABLE", "1"}}};
    const ChildResult result = run.run(temp);
    runner::test_support::expect_equals_file(report(result, run.cases), expected_dir + "/shell_cases_junit.txt");
}

TEST(CliCases, GitInitNamesItsHomeAsThePlaceholder) {
    if (std::system("git --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
    TemporaryDirectory temp;
    const CliCasesRun run{.cases = here + "/git_cases", .tool = "git"};
    const ChildResult result = run.run(temp);
    runner::test_support::expect_equals_file(report(result, run.cases), expected_dir + "/git_cases.txt");
    EXPECT_TRUE(is_empty_folder(temp.path())) << "a home was left behind";
}

TEST(CliCases, AMalformedFolderFailsItsOwnCaseWithOneLineNamingTheFile) {
    TemporaryDirectory temp;
    const CliCasesRun run{.cases = here + "/malformed_cases"};
    const ChildResult result = run.run(temp);
    runner::test_support::expect_equals_file(report(result, run.cases), expected_dir + "/malformed_cases.txt");
    EXPECT_TRUE(is_empty_folder(temp.path())) << "a home was left behind";
}

TEST(CliCases, ListsTheFoldersByNameWithoutATool) {
    TemporaryDirectory temp;
    const CliCasesRun run{
        .cases = here + "/sort_cases", .arguments = {"--list"}, .changes = {{"CLI_CASES_TOOL", std::nullopt}}};
    const ChildResult result = run.run(temp);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "empty cmd: test\nenv removes a variable: test\nexit code differs: test\nfiles env and stdin: test\n"
              "link out of files: test\nreverse numeric, with spaces: test\nstdout differs: test\n"
              "\xC3\xBCn\xC3\xAF"
              "c\xC3\xB6"
              "d\xC3\xA9 \xE2\x9C\x93: test\n\n8 tests, 0 benchmarks\n");
}

// Folders named with a line feed, an escape code, and bytes that are not
// UTF-8: each case's name stays on its line in the listing and the report,
// and the two names that differ only in such bytes stay two cases.
TEST(CliCases, FolderNamesThatWouldBreakALineShowEscapedAndStayApart) {
    TemporaryDirectory temp;
    TemporaryDirectory cases;
    for (const std::string name : {"two\nlines", "\x1b[31mred", "bad\xFF", "bad\xFE"}) {
        cases.write_file(name + "/cmd", "");
        cases.write_file(name + "/exitcode", "0\n");
        cases.write_file(name + "/stdin", "b\na\n");
        // One case fails, so that the report names it in its failure too.
        cases.write_file(name + "/stdout", name == "two\nlines" ? "a\n" : "a\nb\n");
    }
    const CliCasesRun listing{.cases = cases.path(), .arguments = {"--list"}};
    const CliCasesRun running{.cases = cases.path()};
    const std::string both = report(listing.run(temp), cases.path()) + report(running.run(temp), cases.path());
    runner::test_support::expect_equals_file(both, expected_dir + "/escaped_names.txt");

    // A case is chosen by its name as shown.
    const CliCasesRun one{.cases = cases.path(), .arguments = {"--exact", "bad\\xff"}};
    const ChildResult chosen = one.run(temp);
    EXPECT_EQ(chosen.status, 0) << chosen.out << chosen.err;
    EXPECT_NE(chosen.out.find("test bad\\xff ... ok\n"), std::string::npos) << chosen.out;
    EXPECT_NE(chosen.out.find("1 passed; 0 failed; 0 ignored; 0 measured; 3 filtered out"), std::string::npos)
        << chosen.out;
}

// A tool that writes for ever fails its case at its cmd file, naming the
// limit, and the run goes on to the next case.
TEST(CliCases, AToolThatWritesPastTheOutputLimitFailsItsCaseNamingTheLimit) {
    TemporaryDirectory temp;
    TemporaryDirectory cases;
    cases.write_file("for ever/cmd", "");
    cases.write_file("for ever/exitcode", "0\n");
    // Its standard output, a version text, is not compared.
    cases.write_file("short/cmd", "--version\n");
    cases.write_file("short/exitcode", "0\n");
    const CliCasesRun run{.cases = cases.path(), .tool = "yes", .changes = {{"GOLDEN_OUTPUT_LIMIT", "65536"}}};
    const ChildResult result = run.run(temp);
    EXPECT_EQ(result.status, 101) << result.err;
    EXPECT_NE(result.out.find("panicked at " + cases.path().string() +
                              "/for ever/cmd:1:1:\nyes wrote more than 65536 bytes to its standard output, the output "
                              "limit (GOLDEN_OUTPUT_LIMIT sets it)\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("1 passed; 1 failed;"), std::string::npos) << result.out;
}

TEST(CliCases, RunsOneCaseChosenByItsExactName) {
    TemporaryDirectory temp;
    for (const char* name : {"reverse numeric, with spaces",
                             "\xC3\xBCn\xC3\xAF"
                             "c\xC3\xB6"
                             "d\xC3\xA9 \xE2\x9C\x93"}) {
        const CliCasesRun run{.cases = here + "/sort_cases", .arguments = {"--exact", "--", name}};
        const ChildResult result = run.run(temp);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_NE(result.out.find("test " + std::string(name) + " ... ok\n"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("1 passed; 0 failed; 0 ignored; 0 measured; 7 filtered out"), std::string::npos)
            << result.out;
    }
}

// Missing settings end the run before any case with one line; the help needs none.
TEST(CliCases, WithoutItsSettingsItStopsWithOneLine) {
    struct Row {
        EnvironmentChanges changes;
        std::vector<std::string> arguments;
        std::string err;
    };
    const std::string missing = here + "/no such folder";
    const Row rows[] = {
        {{{"CLI_CASES_DIR", std::nullopt}},
         {},
         "error: CLI_CASES_DIR must name the folder of case folders, but it is not set\n"},
        {{{"CLI_CASES_DIR", ""}},
         {"--list"},
         "error: CLI_CASES_DIR must name the folder of case folders, but it is empty\n"},
        {{{"CLI_CASES_TOOL", std::nullopt}},
         {},
         "error: CLI_CASES_TOOL must name the tool the cases run, but it is not set\n"},
        {{{"CLI_CASES_TOOL", ""}},
         {"--exact", "fine"},
         "error: CLI_CASES_TOOL must name the tool the cases run, but it is empty\n"},
        {{{"CLI_CASES_DIR", missing}},
         {"--list"},
         "error: cannot read the case folders in " + missing + ": No such file or directory\n"},
        {{{"CLI_CASES_DIR", here + "/hanging_tool"}},
         {},
         "error: cannot read the case folders in " + here + "/hanging_tool: Not a directory\n"},
        {{{"CLI_CASES_DIR", std::nullopt}}, {"--bogus"}, "error: Unrecognized option: 'bogus'\n"},
    };
    TemporaryDirectory temp;
    for (const Row& row : rows) {
        const CliCasesRun run{.cases = here + "/malformed_cases", .arguments = row.arguments, .changes = row.changes};
        const ChildResult result = run.run(temp);
        EXPECT_EQ(result.status, 101) << row.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, row.err);
    }
    const CliCasesRun help{.cases = here,
                           .arguments = {"--help"},
                           .changes = {{"CLI_CASES_DIR", std::nullopt}, {"CLI_CASES_TOOL", std::nullopt}}};
    const ChildResult result = help.run(temp);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.starts_with("Usage: ")) << result.out;
    // What a case folder holds, in place of the C++ attributes.
    EXPECT_EQ(result.out.find("RUNNER_CASE"), std::string::npos) << result.out;
    for (const char* named : {"\nCase Folders:\n", "CLI_CASES_DIR", "CLI_CASES_TOOL", "GOLDEN_UPDATE=1", "after/",
                              "exitcode     the exit code, * for any exit or !0", "[HOME]", "GOLDEN_OUTPUT_LIMIT"})
        EXPECT_NE(result.out.find(named), std::string::npos) << named << " is not in\n" << result.out;
    EXPECT_EQ(result.err, "");
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a comparison
// with non-empty text fails for a missing file too.
std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

ino_t inode(const fs::path& path) {
    struct stat status {};
    // EXPECT, because ASSERT can only be used in functions returning void. If lstat fails, the
    // zeroed struct gives inode 0. lstat looks at a link itself and not at its target.
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

TEST(CliCases, GoldenUpdateRewritesOnlyTheFilesThatDifferThenTheCasesPass) {
    TemporaryDirectory temp;
    TemporaryDirectory copy;
    for (const char* name : {"empty cmd", "exit code differs", "stdout differs"})
        fs::copy(here + "/sort_cases/" + name, copy.path() / name, fs::copy_options::recursive);
    copy.write_file("new case/cmd", "-r\n");
    copy.write_file("new case/stdin", "a\nb\n");
    copy.write_file("new case/stdout", "");
    const fs::path untouched[] = {copy.path() / "empty cmd/stdout", copy.path() / "empty cmd/exitcode",
                                  copy.path() / "stdout differs/exitcode", copy.path() / "empty cmd/stderr"};
    std::vector<ino_t> inodes;
    for (const fs::path& file : untouched) inodes.push_back(inode(file));

    const CliCasesRun update{.cases = copy.path(), .changes = {{"GOLDEN_UPDATE", "1"}}};
    const ChildResult updated = update.run(temp);
    EXPECT_EQ(updated.status, 0) << updated.out << updated.err;
    EXPECT_EQ(updated.err, "golden file rewritten: " + (copy.path() / "exit code differs/exitcode").string() + "\n" +
                               "golden file rewritten: " + (copy.path() / "new case/exitcode").string() + "\n" +
                               "golden file rewritten: " + (copy.path() / "new case/stdout").string() + "\n" +
                               "golden file rewritten: " + (copy.path() / "stdout differs/stdout").string() + "\n");
    EXPECT_EQ(read_file(copy.path() / "exit code differs/exitcode"), "2\n");
    EXPECT_FALSE(fs::exists(copy.path() / "exit code differs/stdout")) << "an absent output file stays unchecked";
    EXPECT_EQ(read_file(copy.path() / "new case/exitcode"), "0\n");
    EXPECT_EQ(read_file(copy.path() / "new case/stdout"), "b\na\n");
    EXPECT_EQ(read_file(copy.path() / "stdout differs/stdout"), "eight\nfive\nfour\none\nseven\nsix\nthree\ntwo\n");
    for (std::size_t i = 0; i < std::size(untouched); ++i)
        EXPECT_EQ(inode(untouched[i]), inodes[i]) << untouched[i] << " was written although it did not differ";

    const CliCasesRun check{.cases = copy.path()};
    const ChildResult checked = check.run(temp);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_NE(checked.out.find("test result: ok. 4 passed; 0 failed;"), std::string::npos) << checked.out;
    EXPECT_TRUE(is_empty_folder(temp.path())) << "a home was left behind";
}

// A tool that resolves its working folder names the home by its real path
// when the temporary folder lies behind a link; [HOME] stands for it too.
TEST(CliCases, TheHomeBehindALinkIsTheHomePlaceholderToo) {
    TemporaryDirectory temp;
    TemporaryDirectory cases;
    fs::create_directory(temp.path() / "real");
    fs::create_directory_symlink(temp.path() / "real", temp.path() / "link");
    cases.write_file("resolves/cmd", "-c\necho \"$HOME\"; pwd -P\n");
    cases.write_file("resolves/exitcode", "0\n");
    cases.write_file("resolves/stdout", "[HOME]\n[HOME]\n");
    const CliCasesRun run{
        .cases = cases.path(), .tool = "sh", .changes = {{"TMPDIR", (temp.path() / "link").string()}}};
    const ChildResult result = run.run(temp);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(is_empty_folder(temp.path() / "real")) << "a home was left behind";
}

TEST(CliCases, GoldenUpdateKeepsThePlaceholdersAndPatternsThatStillMatch) {
    TemporaryDirectory temp;
    TemporaryDirectory copy;
    copy.write_file("changed/cmd",
                    "-c\necho \"home: $HOME\"; echo \"run $$\"; echo a; echo b; echo \"new end\"; "
                    "echo \"in $HOME\" > made; exit 2\n");
    copy.write_file("changed/exitcode", "!0\n");
    copy.write_file("changed/stdout", "home: [HOME]\nrun [..]\n...\nend\n");
    copy.write_file("changed/after/made", "old\n");
    copy.write_file("zero now/cmd", "-c\ntrue\n");
    copy.write_file("zero now/exitcode", "!0\n");
    copy.write_file("any/cmd", "-c\nexit 9\n");
    copy.write_file("any/exitcode", "*\n");

    const CliCasesRun update{.cases = copy.path(), .tool = "sh", .changes = {{"GOLDEN_UPDATE", "1"}}};
    const ChildResult updated = update.run(temp);
    EXPECT_EQ(updated.status, 0) << updated.out << updated.err;
    EXPECT_EQ(updated.err, "golden file rewritten: " + (copy.path() / "changed/stdout").string() + "\n" +
                               "golden file rewritten: " + (copy.path() / "changed/after/made").string() + "\n" +
                               "golden file rewritten: " + (copy.path() / "zero now/exitcode").string() + "\n");
    EXPECT_EQ(read_file(copy.path() / "changed/stdout"), "home: [HOME]\nrun [..]\n...\nnew end\n");
    EXPECT_EQ(read_file(copy.path() / "changed/exitcode"), "!0\n");
    EXPECT_EQ(read_file(copy.path() / "changed/after/made"), "in [HOME]\n");
    EXPECT_EQ(read_file(copy.path() / "zero now/exitcode"), "0\n");
    EXPECT_EQ(read_file(copy.path() / "any/exitcode"), "*\n");

    const CliCasesRun check{.cases = copy.path(), .tool = "sh"};
    const ChildResult checked = check.run(temp);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_TRUE(is_empty_folder(temp.path())) << "a home was left behind";
}

TEST(CliCases, AHugeOutputIsComparedWholeAndOnlyADifferenceShownInContext) {
    TemporaryDirectory temp;
    TemporaryDirectory cases;
    // 200000 lines of numbers in reverse, which sort puts in order.
    std::string input;
    std::string sorted;
    for (int i = 0; i < 200000; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "%07d\n", 199999 - i);
        input += line;
        std::snprintf(line, sizeof line, "%07d\n", i);
        sorted += line;
    }
    cases.write_file("huge/cmd", "");
    cases.write_file("huge/stdin", input);
    cases.write_file("huge/exitcode", "0\n");
    cases.write_file("huge/stdout", sorted);
    const CliCasesRun run{.cases = cases.path()};
    const ChildResult passed = run.run(temp);
    EXPECT_EQ(passed.status, 0) << passed.out.substr(0, 2000) << passed.err;

    std::string one_differs = sorted;
    one_differs.replace(one_differs.find("0123456\n"), 8, "0123465\n");
    cases.write_file("huge/stdout", one_differs);
    const ChildResult failed = run.run(temp);
    EXPECT_EQ(failed.status, 101);
    EXPECT_NE(failed.out.find("test huge ... FAILED\n"), std::string::npos) << failed.out.substr(0, 2000);
    // The failure is the short diff alone, at the expected file's line that differs: neither
    // output is shown whole.
    EXPECT_NE(failed.out.find(") panicked at " + (cases.path() / "huge/stdout").string() + ":123457:1:\n"),
              std::string::npos)
        << failed.out.substr(0, 2000);
    EXPECT_LT(failed.out.size(), 2000u) << failed.out.substr(0, 2000);
    const std::size_t diff = failed.out.find("\n--- expected\n");
    ASSERT_NE(diff, std::string::npos) << failed.out.substr(0, 2000);
    EXPECT_EQ(failed.out.substr(diff, failed.out.find("note: run with", diff) - diff),
              "\n--- expected\n+++ actual\n@@ -123454,7 +123454,7 @@\n 0123453\n 0123454\n 0123455\n-0123465\n"
              "+0123456\n 0123457\n 0123458\n 0123459\n");
    EXPECT_TRUE(is_empty_folder(temp.path())) << "a home was left behind";
}

TEST(CliCases, AToolThatDoesNotEndIsEndedAtTheTimeoutWithEverythingItStarted) {
    // What the tool leaves behind when it is ended becomes this process's to collect.
    runner::test_support::adopt_orphans();
    TemporaryDirectory temp;
    TemporaryDirectory cases;
    // Kept in `cases` and not in `temp`, which has to be empty at the end. As a plain file beside
    // the case folders it does not count as a case.
    const fs::path pid_file = cases.path() / "pids";
    cases.write_file("hangs/cmd", "");
    // The case's own env file carries the path to the tool, so this also depends on the env lines
    // reaching the child.
    cases.write_file("hangs/env", "PID_FILE=" + pid_file.string() + "\n");
    // The two seconds must be enough for the tool to start its child and write both process ids,
    // or the read below fails.
    cases.write_file("hangs/timeout", "2\n");
    cases.write_file("hangs/exitcode", "0\n");
    const CliCasesRun run{.cases = cases.path(), .tool = here + "/hanging_tool"};
    const ChildResult result = run.run(temp);
    // The report is made from `cases`, so the random name of the temporary folder shows as <cases>
    // in the compared text.
    runner::test_support::expect_equals_file(report(result, cases.path()), expected_dir + "/hanging_tool.txt");

    std::istringstream pids(read_file(pid_file));
    int tool = 0;
    int sleeper = 0;
    // If the pid file is missing, read_file gives an empty string and the extraction fails here,
    // before a process id of 0 could be waited for.
    ASSERT_TRUE(pids >> tool >> sleeper) << "the tool did not start its child";
    // Bounds against a hang only: both were ended when the run ended.
    EXPECT_TRUE(runner::test_support::process_ends(tool, std::chrono::seconds(30)));
    // The tool's child is checked on its own, since ending only the tool would leave it running.
    EXPECT_TRUE(runner::test_support::process_ends(sleeper, std::chrono::seconds(30)));
    EXPECT_TRUE(is_empty_folder(temp.path())) << "a home was left behind";
}

}  // namespace
