/*
 * Checks how a tool command is built from the environment and how a finished run is read back. The
 * tool's path goes unchanged into a command's program and, with its slashes normalized, into the
 * variables meant for the child; run_captured starts such a command and yields a ToolRun, which
 * exit_code, stderr_text and stderr_contains then interpret. YOP_BINARY belongs to the whole test
 * process, so a test that depends on its value holds a ScopedEnvironment during the call. The
 * readers of a ToolRun get hand-built values, so their tests start no process.
 */
#include "tests/golden_yop/tool_run.hpp"

#include <signal.h>

#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/golden_yop/golden_test_support.hpp"

namespace {

using golden::ToolRun;
using golden_test::ScratchTempDir;
using runner::test_support::ScopedEnvironment;
using Command = golden::ToolCommand;
using ::testing::ElementsAre;
using ::testing::Pair;

const std::filesystem::path project_tool = std::filesystem::path(PROJECT_FOLDER) / "target/debug/yop";

// The script travels as one argument after -c, so bash itself interprets the semicolons and
// redirections in it.
Command bash_command(std::string script) { return Command{.program = "bash", .arguments = {"-c", std::move(script)}}; }

// Turns a start error into an exception, which fails the calling test with the error's debug form.
// A nonzero exit is no error here: a script ending in exit 3 still returns its ToolRun.
ToolRun run_ok(const Command& command) {
    auto run = golden::run_captured(command);
    if (!run) throw std::runtime_error("could not run: " + debug_form(run.error()));
    return std::move(run).value();
}

// Copies byte for byte without decoding, so comparisons see exactly what the child wrote.
std::string text_of(const runner::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Fills standard error alone, with a normal exit, so that a reader's result can come from no other
// stream.
ToolRun with_stderr(std::string_view bytes) {
    return ToolRun{
        .code = 0, .signal = {}, .stdout_bytes = {}, .stderr_bytes = runner::Bytes(bytes.begin(), bytes.end())};
}

TEST(ToolPath, DefaultIsTheStandInBuildInTheSuiteSourceFolder) { EXPECT_EQ(golden::default_tool_path(), project_tool); }

// Each block ends one setting before the next begins, so the four cases do not build on each
// other.
TEST(ToolPath, FollowsYopBinaryWhenItIsValidUnicodeElseTheDefault) {
    {
        ScopedEnvironment unset("YOP_BINARY", std::nullopt);
        EXPECT_EQ(golden::tool_path(), project_tool);
    }
    {
        // The space, the backslash and the relative form all survive: this step neither normalizes
        // the path nor makes it absolute.
        ScopedEnvironment set("YOP_BINARY", "relative dir/yop\\tool");
        EXPECT_EQ(golden::tool_path().string(), "relative dir/yop\\tool");
    }
    {
        // Set but empty is not the same as unset: it yields an empty path, not the default.
        ScopedEnvironment empty("YOP_BINARY", "");
        EXPECT_EQ(golden::tool_path(), std::filesystem::path());
    }
    {
        // The byte 0xff occurs in no valid UTF-8 text, so this value is passed over for the
        // default.
        ScopedEnvironment invalid("YOP_BINARY", "/opt/y\xffop");
        EXPECT_EQ(golden::tool_path(), project_tool);
    }
}

TEST(NormalizedPathText, TurnsBackslashesIntoSlashesAndNothingElse) {
    struct Row {
        std::string path;
        std::string text;
    };
    // In the fourth row neither 0xff nor 0xfe can start a UTF-8 sequence, so each becomes its own
    // U+FFFD (EF BF BD): two bytes in, six out.
    const Row rows[] = {
        {"C:\\w\\target\\debug\\yop.exe", "C:/w/target/debug/yop.exe"},  // drive letter and colon stay
        {"/w/target/debug/yop", "/w/target/debug/yop"},                  // no backslash: unchanged
        {"/w/a b/'q'", "/w/a b/'q'"},                                    // no quoting or escaping
        {"/w/\xff\xfe/yop", "/w/\xEF\xBF\xBD\xEF\xBF\xBD/yop"},          // bytes that cannot be shown
        {"", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(golden::normalized_path_text(row.path), row.text) << row.path;
}

// The backslash in the path tells the two forms apart: the program keeps /x\y/yop, while YOP and
// LIVE carry /x/y/yop.
TEST(ToolCommand, StartsTheToolPathUnchangedAndHandsItsNormalizedTextToTheTool) {
    ScopedEnvironment set("YOP_BINARY", "/x\\y/yop");
    Command command = golden::tool_command("/h/.tmpABCDEF");
    EXPECT_EQ(command.program.string(), "/x\\y/yop");
    EXPECT_TRUE(command.arguments.empty());
    // ElementsAre also pins the order and the number of entries, so an added variable fails here.
    EXPECT_THAT(command.environment, ElementsAre(Pair("HOME", "/h/.tmpABCDEF"), Pair("USERPROFILE", "/h/.tmpABCDEF"),
                                                 Pair("VEK_HOME", "/h/.tmpABCDEF/.vek"), Pair("YOP", "/x/y/yop"),
                                                 Pair("LIVE", "/x/y/yop live")));
}

TEST(PipelineCommand, RunsBashAndIgnoresYopBinary) {
    ScopedEnvironment set("YOP_BINARY", "/x/yop");
    Command command = golden::pipeline_command("/h/.tmpABCDEF", "echo hi | tool");
    EXPECT_EQ(command.program, "bash");
    EXPECT_THAT(command.arguments, ElementsAre("-c", "echo hi | tool"));
    EXPECT_THAT(command.environment,
                ElementsAre(Pair("HOME", "/h/.tmpABCDEF"), Pair("USERPROFILE", "/h/.tmpABCDEF"),
                            Pair("VEK_HOME", "/h/.tmpABCDEF/.vek"), Pair("YOP", project_tool.string()),
                            Pair("LIVE", project_tool.string() + " live")));
}

TEST(RunCaptured, HandsTheEnvironmentToTheChildOnly) {
    const char* own_home = ::getenv("HOME");
    // Copied before the environment is changed, because later changes may invalidate the pointer
    // getenv returned.
    std::string own_home_text = own_home == nullptr ? "<unset>" : own_home;
    // Shows that the command's variables are added to the inherited environment and do not replace
    // it.
    ScopedEnvironment inherited("GOLDEN_TEST_INHERITED", "from the suite");
    // The shell's printf repeats its format for each argument, so all six values end in a bar and
    // an empty one would still show.
    ToolRun run = run_ok(golden::pipeline_command(
        "/h/.tmpABCDEF", R"(printf '%s|' "$HOME" "$USERPROFILE" "$VEK_HOME" "$YOP" "$LIVE" "$GOLDEN_TEST_INHERITED")"));
    EXPECT_EQ(text_of(run.stdout_bytes), "/h/.tmpABCDEF|/h/.tmpABCDEF|/h/.tmpABCDEF/.vek|" + project_tool.string() +
                                             "|" + project_tool.string() + " live|from the suite|");
    const char* home_after = ::getenv("HOME");
    EXPECT_EQ(home_after == nullptr ? "<unset>" : home_after, own_home_text);
    // Holds only if VEK_HOME is also unset where the suite itself is started.
    EXPECT_EQ(::getenv("VEK_HOME"), nullptr);
}

// The process mechanics (streams, signals, descriptors, start errors) are
// tested with the platform's Child; these check what run_captured adds.
TEST(RunCaptured, GivesTheStatusAndBothStreamsWhole) {
    ToolRun run = run_ok(bash_command("printf out; printf err >&2; exit 3"));
    EXPECT_EQ(golden::exit_code(run), 3);
    EXPECT_EQ(text_of(run.stdout_bytes), "out");
    EXPECT_EQ(text_of(run.stderr_bytes), "err");
}

TEST(RunCaptured, AProgramThatCannotStartIsAnError) {
    ScratchTempDir temp;
    auto run = golden::run_captured(Command{.program = temp.path() / "missing"});
    // Must stop the test on failure, since the next line reads the error, which exists only when
    // the start failed.
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().kind, runner::platform::IoErrorKind::NotFound);
}

TEST(ExitCode, IsTheCodeOrMinusOneWhenASignalEndedTheProcess) {
    EXPECT_EQ(golden::exit_code(ToolRun{.code = 3, .signal = std::nullopt, .stdout_bytes = {}, .stderr_bytes = {}}), 3);
    EXPECT_EQ(golden::exit_code(ToolRun{.code = 0, .signal = std::nullopt, .stdout_bytes = {}, .stderr_bytes = {}}), 0);
    // A process ended by a signal has no code; -1 cannot be mistaken for a normal exit, whose code
    // lies between 0 and 255.
    EXPECT_EQ(
        golden::exit_code(ToolRun{.code = std::nullopt, .signal = SIGKILL, .stdout_bytes = {}, .stderr_bytes = {}}),
        -1);
}

TEST(StderrText, ReplacesEachIllFormedSequenceAndKeepsTheRest) {
    // The literal is split before the b because b is a hex digit and would otherwise be read as
    // part of the \xfe escape.
    EXPECT_EQ(golden::stderr_text(with_stderr("a\xff\xfe"
                                              "b\r\n")),
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b\r\n");
    // C3 A9 is a well-formed two-byte sequence and stays; the outer spaces and the newline are not
    // trimmed.
    EXPECT_EQ(golden::stderr_text(with_stderr("  READY:t\xc3\xa9 \n")), "  READY:t\xc3\xa9 \n");
    EXPECT_EQ(golden::stderr_text(with_stderr("")), "");
}

TEST(StderrContains, IsACaseSensitiveSubstringSearchOfStandardErrorOnly) {
    EXPECT_TRUE(golden::stderr_contains(with_stderr("xxREADY:testidyy"), "READY:testid"));
    // An ill-formed byte ahead of the marker does not end the search.
    EXPECT_TRUE(golden::stderr_contains(with_stderr("\xff READY:testid"), "READY:testid"));
    EXPECT_FALSE(golden::stderr_contains(with_stderr("ready:testid"), "READY:testid"));
    EXPECT_FALSE(golden::stderr_contains(with_stderr("READY:test"), "READY:testid"));
    ToolRun on_stdout{.code = 0, .signal = {}, .stdout_bytes = {'U', 's', 'a', 'g', 'e', ':'}, .stderr_bytes = {}};
    EXPECT_FALSE(golden::stderr_contains(on_stdout, "Usage:"));
}

}  // namespace
