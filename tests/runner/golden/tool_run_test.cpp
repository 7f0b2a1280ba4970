#include "tests/golden_yop/tool_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runner/platform/file_contents.hpp"
#include "tests/runner/golden/golden_test_support.hpp"

namespace {

using golden::ToolRun;
using runner::test_support::ScopedEnvironment;
using golden_test::ScratchTempDir;
using runner::platform::Command;
using ::testing::ElementsAre;
using ::testing::Pair;

const std::filesystem::path project_tool = std::filesystem::path(PROJECT_FOLDER) / "target/debug/yop";

Command bash_command(std::string script) {
    return Command{.program = "bash", .arguments = {"-c", std::move(script)}, .environment = {}};
}

ToolRun run_ok(const Command& command) {
    auto run = golden::run_captured(command);
    if (!run) throw std::runtime_error("could not run: " + debug_text(run.error()));
    return std::move(run).value();
}

std::string text_of(const runner::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

ToolRun with_stderr(std::string_view bytes) {
    return ToolRun{.status = {}, .stdout_bytes = {}, .stderr_bytes = runner::Bytes(bytes.begin(), bytes.end())};
}

TEST(ToolPath, DefaultIsTheStandInBuildInTheSuiteSourceFolder) {
    EXPECT_EQ(golden::default_tool_path(), project_tool);
}

TEST(ToolPath, FollowsYopBinaryWhenItIsValidUnicodeElseTheDefault) {
    {
        ScopedEnvironment unset("YOP_BINARY", std::nullopt);
        EXPECT_EQ(golden::tool_path(), project_tool);
    }
    {
        ScopedEnvironment set("YOP_BINARY", "relative dir/yop\\tool");
        EXPECT_EQ(golden::tool_path().string(), "relative dir/yop\\tool");
    }
    {
        ScopedEnvironment empty("YOP_BINARY", "");
        EXPECT_EQ(golden::tool_path(), std::filesystem::path());
    }
    {
        ScopedEnvironment invalid("YOP_BINARY", "/opt/y\xffop");
        EXPECT_EQ(golden::tool_path(), project_tool);
    }
}

TEST(NormalizedPathText, TurnsBackslashesIntoSlashesAndNothingElse) {
    struct Row {
        std::string path;
        std::string text;
    };
    const Row rows[] = {
        {"C:\\w\\target\\debug\\yop.exe", "C:/w/target/debug/yop.exe"},  // drive letter and colon stay
        {"/w/target/debug/yop", "/w/target/debug/yop"},                  // no backslash: unchanged
        {"/w/a b/'q'", "/w/a b/'q'"},                                    // no quoting or escaping
        {"/w/\xff\xfe/yop", "/w/\xEF\xBF\xBD\xEF\xBF\xBD/yop"},          // bytes that cannot be shown
        {"", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(golden::normalized_path_text(row.path), row.text) << row.path;
}

TEST(ToolCommand, StartsTheToolPathUnchangedAndHandsItsNormalizedTextToTheTool) {
    ScopedEnvironment set("YOP_BINARY", "/x\\y/yop");
    Command command = golden::tool_command("/h/.tmpABCDEF");
    EXPECT_EQ(command.program.string(), "/x\\y/yop");
    EXPECT_TRUE(command.arguments.empty());
    EXPECT_THAT(command.environment,
                ElementsAre(Pair("HOME", "/h/.tmpABCDEF"), Pair("USERPROFILE", "/h/.tmpABCDEF"),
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
    std::string own_home_text = own_home == nullptr ? "<unset>" : own_home;
    ScopedEnvironment inherited("GOLDEN_TEST_INHERITED", "from the suite");
    ToolRun run = run_ok(golden::pipeline_command(
        "/h/.tmpABCDEF", R"(printf '%s|' "$HOME" "$USERPROFILE" "$VEK_HOME" "$YOP" "$LIVE" "$GOLDEN_TEST_INHERITED")"));
    EXPECT_EQ(text_of(run.stdout_bytes), "/h/.tmpABCDEF|/h/.tmpABCDEF|/h/.tmpABCDEF/.vek|" + project_tool.string() + "|" +
                                       project_tool.string() + " live|from the suite|");
    const char* home_after = ::getenv("HOME");
    EXPECT_EQ(home_after == nullptr ? "<unset>" : home_after, own_home_text);
    EXPECT_EQ(::getenv("VEK_HOME"), nullptr);
}

TEST(RunCaptured, LaterEnvironmentEntriesReplaceEarlierOnesAndInheritedOnes) {
    ScopedEnvironment inherited("GOLDEN_TEST_VALUE", "inherited");
    Command command = bash_command(R"(printf '%s' "$GOLDEN_TEST_VALUE"; env | grep -c '^GOLDEN_TEST_VALUE=')");
    command.env("GOLDEN_TEST_VALUE", "first").env("GOLDEN_TEST_VALUE", "second");
    EXPECT_EQ(text_of(run_ok(command).stdout_bytes), "second1\n");
}

TEST(RunCaptured, CollectsExitCodesAndSignals) {
    ToolRun exited = run_ok(bash_command("exit 3"));
    EXPECT_EQ(golden::exit_code(exited.status), 3);
    ToolRun killed = run_ok(bash_command("kill -KILL $$"));
    EXPECT_EQ(killed.status.signal, SIGKILL);
    EXPECT_EQ(golden::exit_code(killed.status), -1);
    EXPECT_EQ(golden::exit_code(runner::platform::ExitStatus{.code = 0, .signal = std::nullopt}), 0);
}

TEST(RunCaptured, KeepsBothStreamsApartAndByteExact) {
    ToolRun run = run_ok(bash_command(R"(printf 'out\r\n\0x'; printf 'err\xff' >&2)"));
    EXPECT_EQ(run.stdout_bytes, (runner::Bytes{'o', 'u', 't', '\r', '\n', 0, 'x'}));
    EXPECT_EQ(run.stderr_bytes, (runner::Bytes{'e', 'r', 'r', 0xff}));
}

TEST(RunCaptured, AToolThatReadsItsInputToTheEndSeesEmptyInput) {
    ToolRun run = run_ok(bash_command("wc -c"));
    EXPECT_EQ(text_of(run.stdout_bytes), "0\n");
    EXPECT_EQ(golden::exit_code(run.status), 0);
}

TEST(RunCaptured, CollectsMegabytesOnBothStreamsWrittenAtTheSameTime) {
    constexpr std::size_t size = 8 * 1024 * 1024;
    ToolRun run = run_ok(bash_command("head -c " + std::to_string(size) + " /dev/zero >&2 & head -c " +
                                      std::to_string(size) + " /dev/zero; wait"));
    EXPECT_EQ(run.stdout_bytes.size(), size);
    EXPECT_EQ(run.stderr_bytes.size(), size);
}

TEST(RunCaptured, AProgramThatCannotStartIsAnError) {
    ScratchTempDir temp;
    ASSERT_TRUE(runner::platform::write_file(temp.path() / "not_executable", "#!/bin/sh\n"));
    struct Row {
        std::filesystem::path program;
        runner::platform::IoErrorKind kind;
    };
    const Row rows[] = {
        {temp.path() / "missing", runner::platform::IoErrorKind::NotFound},
        {"", runner::platform::IoErrorKind::NotFound},
        {"no-such-program-on-the-search-path", runner::platform::IoErrorKind::NotFound},
        {temp.path() / "not_executable", runner::platform::IoErrorKind::PermissionDenied},
        {temp.path(), runner::platform::IoErrorKind::PermissionDenied},
    };
    for (const Row& row : rows) {
        auto run = golden::run_captured(Command{.program = row.program, .arguments = {}, .environment = {}});
        ASSERT_FALSE(run) << row.program;
        EXPECT_EQ(run.error().kind, row.kind) << row.program << ": " << debug_text(run.error());
    }
    auto missing = golden::run_captured(Command{.program = temp.path() / "missing", .arguments = {}, .environment = {}});
    EXPECT_EQ(debug_text(missing.error()), R"(IoError { kind: NotFound, code: 2, message: "No such file or directory" })");
}

// The runner ignores SIGPIPE and may block signals on its threads; neither
// survives into the tool.
TEST(RunCaptured, TheChildStartsWithDefaultSignalsAndNoneBlocked) {
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    sigset_t blocked;
    sigset_t previous_mask;
    ::sigemptyset(&blocked);
    ::sigaddset(&blocked, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous_mask);

    ToolRun run = run_ok(bash_command("grep -E '^Sig(Ign|Blk)' /proc/self/status"));
    // glibc keeps signals 32 and 33 for itself; its posix_spawn leaves them
    // ignored in every child, and glibc installs its own handlers for them
    // when it needs them. Every signal a program can use starts at its default.
    const std::string glibc_internal_ignored = "0000000180000000";
    ToolRun pipe = run_ok(bash_command("yes | head -c 1 >/dev/null; echo ${PIPESTATUS[0]}"));

    ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    ::sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ(text_of(run.stdout_bytes), "SigBlk:\t0000000000000000\nSigIgn:\t" + glibc_internal_ignored + "\n");
    EXPECT_EQ(text_of(pipe.stdout_bytes), std::to_string(128 + SIGPIPE) + "\n") << "yes ends by SIGPIPE, as from a shell";
}

TEST(RunCaptured, TheChildInheritsNoDescriptorButItsThreePipes) {
    int stray = ::open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
    ASSERT_GE(stray, 0);
    // The shell probes its own descriptor table with builtins only: a pipeline or a command
    // substitution would open pipes of its own while the table is read.
    ToolRun run = run_ok(bash_command("for n in {0..1023}; do [ -e /proc/$$/fd/$n ] && printf '%s ' $n; done; true"));
    ::close(stray);
    EXPECT_EQ(text_of(run.stdout_bytes), "0 1 2 ");
}

TEST(StderrText, ReplacesEachIllFormedSequenceAndKeepsTheRest) {
    EXPECT_EQ(golden::stderr_text(with_stderr("a\xff\xfe" "b\r\n")), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\r\n");
    EXPECT_EQ(golden::stderr_text(with_stderr("  READY:t\xc3\xa9 \n")), "  READY:t\xc3\xa9 \n");
    EXPECT_EQ(golden::stderr_text(with_stderr("")), "");
}

TEST(StderrContains, IsACaseSensitiveSubstringSearchOfStandardErrorOnly) {
    EXPECT_TRUE(golden::stderr_contains(with_stderr("xxREADY:testidyy"), "READY:testid"));
    EXPECT_TRUE(golden::stderr_contains(with_stderr("\xff READY:testid"), "READY:testid"));
    EXPECT_FALSE(golden::stderr_contains(with_stderr("ready:testid"), "READY:testid"));
    EXPECT_FALSE(golden::stderr_contains(with_stderr("READY:test"), "READY:testid"));
    ToolRun on_stdout{.status = {}, .stdout_bytes = {'U', 's', 'a', 'g', 'e', ':'}, .stderr_bytes = {}};
    EXPECT_FALSE(golden::stderr_contains(on_stdout, "Usage:"));
}

}  // namespace
