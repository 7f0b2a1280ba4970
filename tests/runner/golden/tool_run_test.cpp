/*
 * Runs small shell scripts through the tool runner and checks what comes back: the two output
 * streams with an exit code or signal, an error value, or a failure raised at the caller's line.
 * Scripts are wrapped by shell() and started through run_ok() when they should succeed, or inside
 * capture_failure() when a limit should cut them off. Scripts that get cut off first write their
 * process id to a file in a temporary working directory, and process_exists() probes that id once
 * the run has returned. Limits and variables under test are set in this process's own environment
 * before the run starts. The last tests check text and path helpers without starting a tool.
 */
#include "runner/golden/tool_run.hpp"

#include <signal.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/runner/support/captured_failure.hpp"
#include "tests/runner/support/scoped_environment.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace {

using namespace std::chrono_literals;
using runner::golden::ToolCommand;
using runner::golden::ToolRun;
using runner::platform::IoErrorKind;
using runner::test_support::capture_failure;
using runner::test_support::Raised;
using runner::test_support::ScopedEnvironment;
using runner::test_support::TemporaryDirectory;

// `sh -c script`, the script's own arguments after it.
ToolCommand shell(std::string script) {
    // With -c, the first word after the script becomes $0, so the closing sh fills that place and
    // arguments added later start at $1.
    return ToolCommand{.program = "sh"}.arg("-c").arg(std::move(script)).arg("sh");
}

// An error value becomes an exception, which ends the calling test at once instead of letting it
// read a run that does not exist. The run is moved out because its streams can hold megabytes.
ToolRun run_ok(const ToolCommand& command) {
    auto run = runner::golden::run_tool(command);
    if (!run) throw std::runtime_error("could not run: " + debug_form(run.error()));
    return std::move(run).value();
}

// Copies by range, not up to a terminator, so zero bytes in a tool's output survive the
// comparison.
std::string text_of(const runner::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Bytes that show where a part went missing or moved: every line numbered.
std::string numbered_lines(std::size_t total_size) {
    std::string text;
    for (std::size_t line = 0; text.size() < total_size; ++line) text += "line " + std::to_string(line) + "\n";
    return text;
}

// A file that cannot be opened gives an empty text, and std::stoi throws on that. Callers
// therefore check that the file exists before they turn its text into a process id.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Signal 0 delivers nothing and just asks whether the target exists; a negative number asks about
// a whole process group. Any error other than ESRCH, such as a refused permission, still means
// something is there. A process that has ended but was not yet waited for also counts as existing.
bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

TEST(RunTool, FeedsTheInputAndGivesBackBothStreamsAndHowTheToolEnded) {
    // Far more than a pipe holds. A runner that wrote all input before reading any output would
    // block for good on the rows that write much before they read.
    const std::string megabytes = numbered_lines(4'000'000);
    struct Row {
        std::string name;
        std::string script;
        std::string input;
        std::string stdout_text;
        std::string stderr_text;
        std::optional<int> code;
        std::optional<int> signal;
    };
    // The first row gives its length, 6, because a string made from the literal alone would stop
    // at the zero byte. In the rows where the tool stops reading or closes its input, the runner's
    // writes meet a closed pipe; that must neither end the runner nor hide the tool's own exit
    // code.
    const Row rows[] = {
        {"input bytes reach the tool unchanged", "cat", std::string("a\0b\r\n\xff", 6), std::string("a\0b\r\n\xff", 6),
         "", 0, std::nullopt},
        {"no input is an empty, closed input", "cat; printf end", "", "end", "", 0, std::nullopt},
        {"streams and code apart", "printf out; printf err >&2; exit 3", "", "out", "err", 3, std::nullopt},
        {"a tool that never reads its input", "printf done", megabytes, "done", "", 0, std::nullopt},
        {"a tool that stops reading early", "head -c 5; exit 4", megabytes, "line ", "", 4, std::nullopt},
        {"a tool that closes its input and goes on", "exec 0<&-; printf 'still here'", megabytes, "still here", "", 0,
         std::nullopt},
        {"writes much before it reads", "head -c 3000000 /dev/zero | tr '\\0' e >&2; cat", megabytes, megabytes,
         std::string(3'000'000, 'e'), 0, std::nullopt},
        {"reads all before it writes", "cat >\"$HOME/copy\"; cat \"$HOME/copy\"; cat \"$HOME/copy\" >&2", megabytes,
         megabytes, megabytes, 0, std::nullopt},
        {"ended by a signal", "kill -TERM $$", "", "", "", std::nullopt, SIGTERM},
    };
    // Shared by all rows, and the place where the row that reads everything first keeps its copy
    // of the input.
    TemporaryDirectory home;
    for (const Row& row : rows) {
        ToolRun run = run_ok(shell(row.script).stdin_bytes(row.input).env("HOME", home.path().string()));
        // Compared whole only when they differ, so that a failure does not print megabytes.
        EXPECT_TRUE(text_of(run.stdout_bytes) == row.stdout_text)
            << row.name << ": " << run.stdout_bytes.size() << " bytes on standard output";
        EXPECT_TRUE(text_of(run.stderr_bytes) == row.stderr_text)
            << row.name << ": " << run.stderr_bytes.size() << " bytes on standard error";
        EXPECT_EQ(run.code, row.code) << row.name;
        EXPECT_EQ(run.signal, row.signal) << row.name;
        // A tool ended by a signal has no exit code, and exit_code() gives -1 for it, as the
        // SIGTERM row shows.
        EXPECT_EQ(runner::golden::exit_code(run), row.code.value_or(-1)) << row.name;
    }
}

TEST(RunTool, SetsAndRemovesVariablesForTheToolOnly) {
    ScopedEnvironment kept("RUN_TOOL_KEPT", "inherited");
    ScopedEnvironment gone("RUN_TOOL_GONE", "inherited");
    ScopedEnvironment back("RUN_TOOL_BACK", "inherited");
    // The changes apply in order: the second value set for a name wins, and a variable removed and
    // then set again reaches the tool. The form ${NAME-unset} without a colon prints "unset" just
    // for a variable that is absent, so one merely emptied would not pass as removed.
    ToolRun run =
        run_ok(shell(R"(printf '%s|' "$RUN_TOOL_SET" "$RUN_TOOL_KEPT" "${RUN_TOOL_GONE-unset}" "$RUN_TOOL_BACK")")
                   .env("RUN_TOOL_SET", "first")
                   .env("RUN_TOOL_SET", "second")
                   .env_remove("RUN_TOOL_GONE")
                   .env_remove("RUN_TOOL_BACK")
                   .env("RUN_TOOL_BACK", "added"));
    EXPECT_EQ(text_of(run.stdout_bytes), "second|inherited|unset|added|");
    // The changes must not leak into the test process: the variable set for the tool is absent
    // here, and the removed one keeps its value.
    EXPECT_EQ(runner::test_support::environment_variable("RUN_TOOL_SET"), std::nullopt);
    EXPECT_EQ(runner::test_support::environment_variable("RUN_TOOL_GONE"), "inherited");
}

// The tool starts in one folder while a relative program path counts from the runner's folder.
// Changing directory first and then looking up the relative path would search in the wrong place.
TEST(RunTool, StartsInTheWorkingDirectoryAndFindsARelativeProgramFromItsOwn) {
    TemporaryDirectory tool_folder;
    TemporaryDirectory work;
    std::ofstream(work.path() / "here.txt") << "found";
    const std::filesystem::path script = tool_folder.path() / "tool.sh";
    std::ofstream(script) << "#!/bin/sh\npwd -P; cat here.txt\n";
    // A file written through a stream gets no execute permission, so it is added here. The stream
    // above is a temporary, closed at the end of its statement, so the script is complete before
    // it is started.
    std::filesystem::permissions(script, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    // pwd -P prints the path with symbolic links resolved, so the expected path needs the same
    // treatment where the temporary folder is reached through a link.
    const std::string expected = std::filesystem::canonical(work.path()).string() + "\nfound";

    for (const std::filesystem::path& program : {script, std::filesystem::relative(script)}) {
        // A program name without a folder part would be looked up in PATH, and this test would no
        // longer be about relative paths.
        ASSERT_TRUE(program.has_parent_path()) << program;
        ToolRun run = run_ok(ToolCommand{.program = program}.in_directory(work.path()));
        EXPECT_EQ(text_of(run.stdout_bytes), expected) << program;
        EXPECT_EQ(text_of(run.stderr_bytes), "") << program;
    }
    // None given: the runner's own.
    ToolRun inherited = run_ok(shell("pwd -P"));
    EXPECT_EQ(text_of(inherited.stdout_bytes),
              std::filesystem::canonical(std::filesystem::current_path()).string() + "\n");
}

// Failing to start is returned to the caller and raises no test failure, unlike passing a limit.
// The last row has a program that exists but a working directory that does not, and it too gives
// NotFound.
TEST(RunTool, AToolThatCannotStartIsAnErrorValue) {
    TemporaryDirectory temp;
    struct Row {
        std::string name;
        ToolCommand command;
        IoErrorKind kind;
    };
    const Row rows[] = {
        {"missing program", ToolCommand{.program = temp.path() / "missing"}, IoErrorKind::NotFound},
        {"empty program", ToolCommand{.program = ""}, IoErrorKind::NotFound},
        {"a folder as program", ToolCommand{.program = temp.path()}, IoErrorKind::PermissionDenied},
        {"missing working directory", shell("true").in_directory(temp.path() / "gone"), IoErrorKind::NotFound},
    };
    for (const Row& row : rows) {
        auto run = runner::golden::run_tool(row.command);
        ASSERT_FALSE(run) << row.name;
        EXPECT_EQ(run.error().kind, row.kind) << row.name << ": " << debug_form(run.error());
    }
}

// Each tool leaves its process id in `pid` and any other process of its group
// in `grandchild`, so that the test can see they are gone.
TEST(RunTool, EndsTheWholeGroupWhenTheTimeLimitPassesAndFailsTheCase) {
    // A tool that writes without pause would pass the default output limit
    // within the time limit on a fast machine: here the time limit is tested.
    ScopedEnvironment unbounded("GOLDEN_OUTPUT_LIMIT", "1099511627776");
    struct Row {
        std::string name;
        std::string script;
    };
    // The shell's $$ is also the id of its process group. In the second row the shell exits at
    // once, but its sleeping child keeps the output pipes open, so the run is still going at the
    // limit. In the third, the outputs close while the shell waits, so the end of output must not
    // be taken for the end of the tool. Each script would run far longer than the 500ms allowed.
    const Row rows[] = {
        {"sleeps", "echo $$ >pid; printf partial; sleep 60"},
        {"a grandchild holds the outputs open", "echo $$ >pid; sleep 60 & echo $! >grandchild; exit 0"},
        {"keeps running with its outputs closed", "echo $$ >pid; exec >&- 2>&-; sleep 60 & echo $! >grandchild; wait"},
        {"writes without pause", "echo $$ >pid; yes"},
        {"never reads its input", "echo $$ >pid; sleep 60"},
    };
    for (const Row& row : rows) {
        TemporaryDirectory work;
        ToolCommand command = shell(row.script).in_directory(work.path()).limit(500ms);
        // A million bytes do not fit in the pipe, so the runner still has input to write when the
        // limit passes and must give up on that as well.
        if (row.name == "never reads its input") command.stdin_bytes(numbered_lines(1'000'000));
        // Taken outside the lambda and handed in, so the failure can be compared with a known line
        // and not with one inside the runner.
        const runner::SourceLocation here = runner::SourceLocation::current();
        Raised raised = capture_failure([&] { (void)runner::golden::run_tool(command, here); });

        ASSERT_TRUE(raised.failure) << row.name;
        EXPECT_EQ(raised.failure->message, "sh did not end within 0.5s") << row.name;
        EXPECT_EQ(raised.failure->where.line(), here.line()) << row.name;
        ASSERT_TRUE(std::filesystem::exists(work.path() / "pid")) << row.name << ": the tool did not start in time";
        const pid_t tool = std::stoi(file_text(work.path() / "pid"));
        // The minus sign probes the group, which catches a child the shell left behind as well as
        // the shell.
        EXPECT_FALSE(process_exists(-tool)) << row.name << ": its group is left";
        if (std::filesystem::exists(work.path() / "grandchild")) {
            // Probed by its own id too, which would still find the process if it had moved to
            // another group.
            EXPECT_FALSE(process_exists(std::stoi(file_text(work.path() / "grandchild")))) << row.name;
        }
    }
}

// For a caller that places the failure itself: no failure raised, no run
// given back, and the group ended all the same.
TEST(RunToolInTime, ARunPastItsLimitGivesNoneAndEndsTheGroup) {
    TemporaryDirectory work;
    const ToolCommand command =
        shell("echo $$ >pid; sleep 60 & echo $! >grandchild; wait").in_directory(work.path()).limit(500ms);
    std::optional<ToolRun> late;
    // The result has two layers: the outer one is an error when the tool could not start, and the
    // inner optional is empty when the run was late. Here .value() opens the outer layer, so an
    // empty `late` means the time ran out.
    Raised raised = capture_failure([&] { late = runner::golden::run_tool_in_time(command).value(); });
    EXPECT_FALSE(raised.failure);
    EXPECT_FALSE(late);
    EXPECT_EQ(runner::golden::late_text(command), "sh did not end within 0.5s");
    // A line feed or an escape byte in the program's name is written out as text, which keeps the
    // message on one line.
    EXPECT_EQ(runner::golden::late_text(ToolCommand{.program = "bin/a\nb\x1b[0m"}.limit(2s)),
              "bin/a\\nb\\x1b[0m did not end within 2s")
        << "one line";
    ASSERT_TRUE(std::filesystem::exists(work.path() / "grandchild"));
    EXPECT_FALSE(process_exists(-std::stoi(file_text(work.path() / "pid"))));
    EXPECT_FALSE(process_exists(std::stoi(file_text(work.path() / "grandchild"))));

    auto in_time = runner::golden::run_tool_in_time(shell("printf done").limit(60s));
    // Both layers are checked before the streams are read: the tool started, and it ended in time.
    ASSERT_TRUE(in_time && in_time.value());
    EXPECT_EQ(text_of(in_time.value()->stdout_bytes), "done");
}

// The default is 256 << 20, or 268435456 bytes. The largest accepted value is 2^64 - 1, and one
// more is an error instead of wrapping round to 0. Zero, a sign, a unit suffix and a leading space
// are refused too, so a mistyped limit is reported and not half read.
TEST(OutputLimit, IsTheVariableInBytesElseADefaultNoGoldenTestNeeds) {
    const struct {
        std::optional<std::string> value;
        std::optional<std::uint64_t> limit;  // none: an error
    } rows[] = {
        {std::nullopt, std::uint64_t{256} << 20},
        {"1000", 1000},
        {"1", 1},
        {"18446744073709551615", 18446744073709551615u},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"1k", std::nullopt},
        {" 1000", std::nullopt},
        {"18446744073709551616", std::nullopt},
    };
    for (const auto& row : rows) {
        ScopedEnvironment set("GOLDEN_OUTPUT_LIMIT", row.value);
        auto limit = runner::golden::output_limit();
        ASSERT_EQ(limit.has_value(), row.limit.has_value()) << row.value.value_or("unset");
        // The row without a value has a limit, so the branch that reads *row.value is reached just
        // by rows that hold one.
        if (row.limit)
            EXPECT_EQ(limit.value(), *row.limit);
        else
            EXPECT_EQ(limit.error().message,
                      "GOLDEN_OUTPUT_LIMIT must be a positive whole number of bytes, was `" + *row.value + "`");
    }
}

// The limit is read before the tool is started: the script would create the file pid at once, and
// the file is absent. The value's line feed and escape byte appear written out in the message.
TEST(OutputLimit, ABadValueIsAnErrorOnOneLineAndNoToolStarts) {
    ScopedEnvironment set("GOLDEN_OUTPUT_LIMIT", "10\n\x1b[2J");
    TemporaryDirectory work;
    auto run = runner::golden::run_tool(shell("echo started >pid").in_directory(work.path()));
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().kind, IoErrorKind::InvalidInput);
    EXPECT_EQ(run.error().message, "GOLDEN_OUTPUT_LIMIT must be a positive whole number of bytes, was `10\\n\\x1b[2J`");
    EXPECT_FALSE(std::filesystem::exists(work.path() / "pid"));
}

// A tool that writes for ever, on either output or through a process it
// started, is ended with its group once it passes the limit; an output of
// exactly the limit is whole.
TEST(RunTool, AToolThatWritesPastTheOutputLimitIsEndedAndFailsTheCase) {
    ScopedEnvironment set("GOLDEN_OUTPUT_LIMIT", "1000");
    const std::string limit_note = " bytes to its standard output, the output limit (GOLDEN_OUTPUT_LIMIT sets it)";
    struct Row {
        std::string name;
        std::string script;
        std::string failure;
    };
    // The scripts cover both sides of the count: 1001 bytes is the smallest output that fails, and
    // 300000 bytes can reach the runner in pieces much larger than the limit. In the grandchild
    // row the shell writes nothing to its outputs itself, so bytes from any process holding the
    // pipe count.
    const Row rows[] = {
        {"writes for ever", "echo $$ >pid; yes", "sh wrote more than 1000" + limit_note},
        {"writes for ever to standard error", "echo $$ >pid; yes >&2",
         "sh wrote more than 1000 bytes to its standard error, the output limit (GOLDEN_OUTPUT_LIMIT sets it)"},
        {"a grandchild writes for ever", "echo $$ >pid; yes & echo $! >grandchild; wait",
         "sh wrote more than 1000" + limit_note},
        {"one byte past the limit", "echo $$ >pid; head -c 1001 /dev/zero", "sh wrote more than 1000" + limit_note},
        {"one large write", "echo $$ >pid; head -c 300000 /dev/zero", "sh wrote more than 1000" + limit_note},
    };
    for (const Row& row : rows) {
        TemporaryDirectory work;
        const ToolCommand command = shell(row.script).in_directory(work.path());
        const runner::SourceLocation here = runner::SourceLocation::current();
        Raised raised = capture_failure([&] { (void)runner::golden::run_tool(command, here); });

        ASSERT_TRUE(raised.failure) << row.name;
        EXPECT_EQ(raised.failure->message, row.failure) << row.name;
        EXPECT_EQ(raised.failure->where.line(), here.line()) << row.name;
        ASSERT_TRUE(std::filesystem::exists(work.path() / "pid")) << row.name;
        // Passing the output limit ends the whole group, just as passing the time limit does.
        EXPECT_FALSE(process_exists(-std::stoi(file_text(work.path() / "pid")))) << row.name << ": its group is left";
        if (std::filesystem::exists(work.path() / "grandchild")) {
            EXPECT_FALSE(process_exists(std::stoi(file_text(work.path() / "grandchild")))) << row.name;
        }
    }

    // The limit counts for each stream on its own and includes its last byte: 1000 bytes on each
    // output make 2000 together and still pass.
    ToolRun whole = run_ok(shell("head -c 1000 /dev/zero; head -c 1000 /dev/zero >&2"));
    EXPECT_EQ(whole.stdout_bytes.size(), 1000u);
    EXPECT_EQ(whole.stderr_bytes.size(), 1000u);
    EXPECT_EQ(whole.code, 0);
}

// For a caller that places a late run's failure itself, an output past the
// limit still fails the case where it says; the bounded run gives the failure
// back to place.
TEST(RunToolInTime, AnOutputPastTheLimitFailsTheCaseWhereTheCallerSays) {
    ScopedEnvironment set("GOLDEN_OUTPUT_LIMIT", "4096");
    // The time limit is set long enough that yes passes 4096 bytes well before it, so the output
    // limit decides how the run ends.
    const ToolCommand command = ToolCommand{.program = "yes"}.limit(60s);
    const runner::SourceLocation here = runner::SourceLocation::current();
    Raised raised = capture_failure([&] { (void)runner::golden::run_tool_in_time(command, here); });
    ASSERT_TRUE(raised.failure);
    EXPECT_EQ(raised.failure->message,
              "yes wrote more than 4096 bytes to its standard output, the output limit (GOLDEN_OUTPUT_LIMIT sets it)");
    EXPECT_EQ(raised.failure->where.line(), here.line());

    // The same command through run_tool_bounded() raises nothing. The run is empty, `cut` says
    // which limit was passed, and `failure` carries the very text that run_tool_in_time() raised.
    auto bounded = runner::golden::run_tool_bounded(command);
    ASSERT_TRUE(bounded);
    EXPECT_FALSE(bounded.value().run);
    EXPECT_EQ(bounded.value().cut, runner::golden::BoundedRun::Cut::OutputPastLimit);
    EXPECT_EQ(bounded.value().failure, raised.failure->message);
}

// The cat ends just when its input is closed, so "|done" shows that the runner closes the pipe
// after the last byte instead of waiting for the time limit.
TEST(RunTool, AToolThatEndsWithinItsLimitPasses) {
    ToolRun run = run_ok(shell("cat; printf '|done'").stdin_bytes("in").limit(60s));
    EXPECT_EQ(text_of(run.stdout_bytes), "in|done");
    EXPECT_EQ(run.code, 0);
}

// Zeros at the end of the fraction are dropped, and the point goes with them when nothing is left:
// 10ms is 0.010 and prints as 0.01s, and 2000ms prints as 2s. A negative limit carries one sign in
// front, so -1500ms is -1.5s.
TEST(LimitText, IsSecondsAsShortAsTheyGo) {
    const std::pair<std::chrono::milliseconds, std::string> rows[] = {
        {2000ms, "2s"},    {500ms, "0.5s"}, {1ms, "0.001s"},    {10ms, "0.01s"},
        {1250ms, "1.25s"}, {0ms, "0s"},     {120000ms, "120s"}, {-1500ms, "-1.5s"},
    };
    for (const auto& [limit, text] : rows) EXPECT_EQ(runner::golden::limit_text(limit), text) << limit.count();
}

// The byte 0xff never occurs in UTF-8, so the last value is passed over for the fallback. A valid
// value is taken as it stands, relative or not, with its space and backslash kept.
TEST(ToolPathFrom, IsTheVariableWhenItIsValidUnicodeElseTheFallback) {
    const std::filesystem::path fallback = "/default/tool";
    struct Row {
        std::optional<std::string> value;
        std::filesystem::path expected;
    };
    const Row rows[] = {
        {std::nullopt, fallback},
        {"relative dir/tool\\x", "relative dir/tool\\x"},
        {"", ""},
        {"/opt/t\xffool", fallback},
    };
    for (const Row& row : rows) {
        ScopedEnvironment set("RUN_TOOL_PATH", row.value);
        EXPECT_EQ(runner::golden::tool_path_from("RUN_TOOL_PATH", fallback), row.expected)
            << row.value.value_or("unset");
    }
}

// Each byte that cannot be part of UTF-8 becomes its own replacement character, U+FFFD, whose
// bytes are EF BF BD: two bad bytes in a row give two of them, not one.
TEST(NormalizedPathText, TurnsBackslashesIntoSlashesAndReplacesWhatCannotBeShown) {
    const std::pair<std::string, std::string> rows[] = {
        {"C:\\w\\debug\\tool.exe", "C:/w/debug/tool.exe"},
        {"/w/a b/'q'", "/w/a b/'q'"},
        {"/w/\xff\xfe/t", "/w/\xEF\xBF\xBD\xEF\xBF\xBD/t"},
        {"", ""},
    };
    for (const auto& [path, text] : rows) EXPECT_EQ(runner::golden::normalized_path_text(path), text) << path;
}

TEST(StderrText, ReplacesEachIllFormedSequenceAndMarkersAreFoundInStandardErrorOnly) {
    // Builds a finished run by hand, so the checks below depend on the bytes given and not on a
    // tool.
    auto with = [](std::string_view out, std::string_view err) {
        return ToolRun{.code = 0,
                       .signal = std::nullopt,
                       .stdout_bytes = runner::Bytes(out.begin(), out.end()),
                       .stderr_bytes = runner::Bytes(err.begin(), err.end())};
    };
    // The literals are split before the b because it is a hexadecimal digit and would otherwise be
    // read as part of the escape in front of it. The carriage return stays, as line ends are not
    // changed here.
    EXPECT_EQ(runner::golden::stderr_text(with("",
                                               "a\xff\xfe"
                                               "b\r\n")),
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b\r\n");
    // An ill-formed byte before the marker does not hide it. Case counts, and a marker on standard
    // output is not found.
    EXPECT_TRUE(runner::golden::stderr_contains(with("", "\xff READY:id"), "READY:id"));
    EXPECT_FALSE(runner::golden::stderr_contains(with("", "ready:id"), "READY:id"));
    EXPECT_FALSE(runner::golden::stderr_contains(with("READY:id", ""), "READY:id"));
}

}  // namespace
