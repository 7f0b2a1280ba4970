// Ends runs of the golden suite while both of its cases still run a tool, as
// users and build pipelines do: by a signal, by fail-fast, by a reader that
// goes away and by a log file that cannot be written. However the run ends,
// no home is left in the temporary directory and no tool process lives on,
// and the exit status tells how it ended.
//
// The stand-in tool (slow_yop) writes a file when it starts, so the tests
// wait for what they can see rather than for a while; every wait is bounded.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/runner/support/slow_yop_scene.hpp"
#include "tests/runner/support/started_process.hpp"

namespace {

using namespace std::chrono_literals;
using runner::test_support::describe;
using runner::test_support::Ending;
using runner::test_support::EnvironmentChanges;
using runner::test_support::SlowYopNote;
using runner::test_support::SlowYopScene;
using runner::test_support::StartedProcess;
using runner::test_support::StartOptions;

constexpr auto start_limit = 30s;
constexpr auto end_limit = 30s;
constexpr auto group_limit = 5s;

// The scene of one run: its homes, the notes of the tools that started, and
// what must be gone when it ends.
class EarlyEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { runner::test_support::adopt_orphans(); }

    EnvironmentChanges environment() const {
        EnvironmentChanges changes = scene_.environment();
        changes["YOP_BINARY"] = SLOW_YOP;
        return changes;
    }

    std::vector<SlowYopNote> started_tools() const { return scene_.notes("started"); }

    // Waits until `count` tools have started; false when they did not in time.
    bool tools_started(std::size_t count) const { return scene_.notes_arrive("started", count, start_limit); }

    // The run must leave no home and no tool behind; each tool led a process
    // group of its own, apart from the suite's.
    void expect_nothing_left_behind(const StartedProcess& suite) const {
        for (const SlowYopNote& tool : started_tools()) {
            EXPECT_EQ(tool.group, tool.pid) << "the tool does not lead a process group of its own";
            EXPECT_NE(tool.group, suite.pid()) << "the tool shares the suite's process group";
        }
        scene_.expect_nothing_left_behind(group_limit);
    }

    std::filesystem::path go_file() const { return scene_.notes_dir() / "go"; }

private:
    SlowYopScene scene_;
};

// Both cases run the tool directly (the pipeline cases would not start it).
const std::vector<std::string> two_cases = {"--test-threads", "2", "--exact", "golden_list_empty", "golden_setup"};

StartOptions suite_options(EnvironmentChanges environment, std::vector<std::string> extra = {}) {
    StartOptions options;
    options.arguments = std::move(extra);
    options.arguments.insert(options.arguments.end(), two_cases.begin(), two_cases.end());
    options.changes = std::move(environment);
    return options;
}

struct SignalRow {
    const char* name;
    int signal;
    bool to_group;  // as a terminal's Ctrl-C sends it, to the whole foreground group
};

class Interrupted : public EarlyEnd, public ::testing::WithParamInterface<SignalRow> {};

TEST_P(Interrupted, EndsByTheSignalAfterEndingTheToolsAndRemovingTheHomes) {
    const SignalRow& row = GetParam();
    StartedProcess suite(GOLDEN_YOP, suite_options(environment()));
    ASSERT_TRUE(tools_started(2)) << "the tools did not start";

    ASSERT_EQ(::kill(row.to_group ? -suite.pid() : suite.pid(), row.signal), 0);
    std::optional<Ending> ending = suite.wait_for(end_limit);
    ASSERT_TRUE(ending) << "the suite did not end after the signal";
    EXPECT_EQ(*ending, Ending{.signal = row.signal}) << describe(*ending) << "\n" << suite.err();
    expect_nothing_left_behind(suite);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(SignalRow{"interrupt", SIGINT, false},
                                           SignalRow{"interrupt_from_a_terminal", SIGINT, true},
                                           SignalRow{"terminate", SIGTERM, false}, SignalRow{"hang_up", SIGHUP, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// A background job of a script starts with interrupts ignored, nohup with
// hang-ups ignored; the runner must keep them ignored.
TEST_F(EarlyEnd, ASignalIgnoredAtStartStaysIgnored) {
    EnvironmentChanges changes = environment();
    changes["SLOW_YOP_QUICK"] = "any";
    changes["SLOW_YOP_STARTED"] = "2";
    changes["SLOW_YOP_GO"] = go_file().string();
    StartOptions options = suite_options(changes);
    options.ignored_signals = {SIGHUP};
    StartedProcess suite(GOLDEN_YOP, options);
    ASSERT_TRUE(tools_started(2)) << "the tools did not start";

    ASSERT_EQ(::kill(suite.pid(), SIGHUP), 0);
    std::ofstream(go_file()).put('\n');
    std::optional<Ending> ending = suite.wait_for(end_limit);
    ASSERT_TRUE(ending) << "the suite did not end";
    // Both tools answered 3, so both cases failed; the hang-up changed nothing.
    EXPECT_EQ(*ending, Ending{.exit_code = 101}) << describe(*ending);
    EXPECT_NE(suite.out().find("test result: FAILED. 0 passed; 2 failed;"), std::string::npos) << suite.out();
    expect_nothing_left_behind(suite);
}

// golden_list_empty's tool fails at once (after golden_setup's tool has
// started); golden_setup's keeps running and is abandoned.
TEST_F(EarlyEnd, FailFastEndsTheCaseStillRunning) {
    EnvironmentChanges changes = environment();
    changes["SLOW_YOP_QUICK"] = "list";
    changes["SLOW_YOP_STARTED"] = "2";
    StartedProcess suite(GOLDEN_YOP, suite_options(changes, {"-Z", "unstable-options", "--fail-fast"}));
    std::optional<Ending> ending = suite.wait_for(end_limit);
    ASSERT_TRUE(ending) << "the suite did not end";
    EXPECT_EQ(*ending, Ending{.exit_code = 101}) << describe(*ending) << "\n" << suite.err();
    EXPECT_EQ(started_tools().size(), 2u);
    expect_nothing_left_behind(suite);
}

// As `golden_yop | head -1`: the reader goes away after the first line; the
// next report line cannot be written, which ends the run.
TEST_F(EarlyEnd, AReaderThatGoesAwayEndsTheRunWithAnIoError) {
    EnvironmentChanges changes = environment();
    changes["SLOW_YOP_QUICK"] = "list";
    changes["SLOW_YOP_STARTED"] = "2";
    changes["SLOW_YOP_GO"] = go_file().string();
    StartedProcess suite(GOLDEN_YOP, suite_options(changes));
    ASSERT_TRUE(tools_started(2)) << "the tools did not start";
    EXPECT_EQ(suite.read_first_line_and_stop_reading(end_limit), "\n");
    // Only now may a case end and its report line meet the closed pipe.
    std::ofstream(go_file()).put('\n');

    std::optional<Ending> ending = suite.wait_for(end_limit);
    ASSERT_TRUE(ending) << "the suite did not end";
    EXPECT_EQ(*ending, Ending{.exit_code = 101}) << describe(*ending);
    EXPECT_TRUE(suite.err().starts_with("error: io error when listing tests: ")) << suite.err();
    expect_nothing_left_behind(suite);
}

TEST_F(EarlyEnd, ALogFileThatCannotBeWrittenEndsTheRunWithAnIoError) {
    EnvironmentChanges changes = environment();
    changes["SLOW_YOP_QUICK"] = "list";
    changes["SLOW_YOP_STARTED"] = "2";
    StartedProcess suite(GOLDEN_YOP, suite_options(changes, {"--logfile", "/dev/full"}));
    std::optional<Ending> ending = suite.wait_for(end_limit);
    ASSERT_TRUE(ending) << "the suite did not end";
    EXPECT_EQ(*ending, Ending{.exit_code = 101}) << describe(*ending);
    EXPECT_TRUE(suite.err().starts_with("error: io error when listing tests: ")) << suite.err();
    expect_nothing_left_behind(suite);
}

}  // namespace
