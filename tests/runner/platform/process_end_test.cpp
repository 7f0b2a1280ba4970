// Runs process_end_suite, whose cases end their process in every way case
// code can, each while it holds a home and a running tool (slow_yop). Wherever
// the process can still choose, it ends with status 101 and one error line;
// however it ends, no home and no tool process outlive it: what the process
// cannot undo itself, its watchdog does. Also: what cases start sees the
// program's own signal mask and dispositions, a terminal's Ctrl-C ends a
// case's children, and daemons that tools start in sessions of their own do
// not outlive the run.

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "tests/runner/support/slow_yop_scene.hpp"
#include "tests/runner/support/started_process.hpp"

namespace {

using namespace std::chrono_literals;
using runner::test_support::describe;
using runner::test_support::Ending;
using runner::test_support::EnvironmentChanges;
using runner::test_support::SlowYopScene;
using runner::test_support::StartedProcess;
using runner::test_support::StartOptions;

constexpr auto start_limit = 30s;
constexpr auto end_limit = 30s;
constexpr auto process_limit = 5s;

class ProcessEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runner::test_support::adopt_orphans();
        // Crashing runs must not leave core files, nor wait for a core handler.
        rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
    }

    EnvironmentChanges environment(const std::string& how) const {
        // In a sanitizer build a crash must stay a crash, not a report and status 1.
        const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
        std::string asan_options = sanitizer_options != nullptr ? std::string(sanitizer_options) + ":" : "";
        asan_options += "handle_segv=0:handle_abort=0";
        EnvironmentChanges changes = scene_.environment();
        changes["ASAN_OPTIONS"] = asan_options;
        changes["PROCESS_END_TOOL"] = SLOW_YOP;
        changes["PROCESS_END_HOW"] = how;
        return changes;
    }

    // Notes of slow_yop ("started", "daemon") and of process_end_suite's cases ("ready", "child").
    bool wait_for_notes(const std::string& prefix, std::size_t count) const {
        return scene_.notes_arrive(prefix, count, start_limit);
    }

    // Once the run and its watchdog have ended: no home, no tool, no daemon.
    void expect_nothing_left_behind(StartedProcess& suite) const {
        EXPECT_TRUE(suite.output_ends(end_limit)) << "the watchdog did not end";
        scene_.expect_nothing_left_behind(process_limit);
    }

    std::size_t started_tools() const { return scene_.notes("started").size(); }
    std::size_t daemons() const { return scene_.notes("daemon").size(); }

private:
    SlowYopScene scene_;
};

// One way of ending the process, from the case or (with `signal_from_outside`)
// sent to the runner while the case waits.
struct EndRow {
    const char* name;
    const char* how;
    int signal_from_outside;
    Ending ending;
    bool error_line;  // the early-exit line on standard error
};

// Two ways of running the case: beside a bystander that also holds a home and
// a tool, and alone, as CTest's per-case command runs it.
struct RunShape {
    const char* name;
    std::vector<std::string> arguments;
    std::size_t tools;
    const char* running;  // the cases the error line names
};

// Short names in test listings, in place of the bytes of each row.
void PrintTo(const EndRow& row, std::ostream* out) { *out << row.name; }
void PrintTo(const RunShape& shape, std::ostream* out) { *out << shape.name; }

const RunShape beside_bystander{
    "beside_bystander", {"--test-threads", "2", "bystander", "ends_process"}, 2, "bystander, ends_process"};
const RunShape per_case_command{"per_case_command", {"--exact", "--", "ends_process"}, 1, "ends_process"};

const EndRow end_rows[] = {
    {"exit", "exit", 0, {.exit_code = 101}, true},
    {"quick_exit", "quick_exit", 0, {.exit_code = 101}, true},
    {"underscore_exit", "_exit", 0, {.exit_code = 3}, false},
    {"abort", "abort", 0, {.signal = SIGABRT}, false},
    {"terminate", "terminate", 0, {.signal = SIGABRT}, false},
    {"throwing_destructor", "throwing_destructor", 0, {.signal = SIGABRT}, false},
    {"stack_overflow", "stack_overflow", 0, {.signal = SIGSEGV}, false},
    {"segfault", "segfault", 0, {.signal = SIGSEGV}, false},
    {"sigkill", "wait", SIGKILL, {.signal = SIGKILL}, false},
    {"sigquit", "wait", SIGQUIT, {.signal = SIGQUIT}, false},
    {"sigusr1", "wait", SIGUSR1, {.signal = SIGUSR1}, false},
    {"sigalrm", "wait", SIGALRM, {.signal = SIGALRM}, false},
};

class EndsProcess : public ProcessEnd, public ::testing::WithParamInterface<std::tuple<EndRow, RunShape>> {};

// The cases run in the process the user started (TEST_IN_PROCESS=1).
TEST_P(EndsProcess, EndsHonestlyAndLeavesNothingBehind) {
    const auto& [row, shape] = GetParam();
    StartOptions options;
    options.arguments = shape.arguments;
    options.changes = environment(row.how);
    options.changes["TEST_IN_PROCESS"] = "1";
    options.changes["PROCESS_END_TOOLS"] = std::to_string(shape.tools);
    StartedProcess suite(PROCESS_END_SUITE, options);
    if (row.signal_from_outside != 0) {
        ASSERT_TRUE(wait_for_notes("ready", shape.tools)) << "the cases did not get ready";
        ASSERT_TRUE(wait_for_notes("started", shape.tools)) << "the tools did not start";
        ASSERT_EQ(::kill(suite.pid(), row.signal_from_outside), 0);
    }
    std::optional<Ending> ending = suite.wait_for(end_limit);
    ASSERT_TRUE(ending) << "the suite did not end";
    EXPECT_EQ(*ending, row.ending) << describe(*ending) << "\n" << suite.err();
    EXPECT_EQ(started_tools(), shape.tools);
    expect_nothing_left_behind(suite);
    const std::string line =
        std::string("error: the process was ended by exit or quick_exit while these tests were running: ") +
        shape.running + "\n";
    if (row.error_line)
        EXPECT_EQ(suite.err(), line);
    else
        EXPECT_EQ(suite.err().find("error: the process was ended"), std::string::npos) << suite.err();
}

INSTANTIATE_TEST_SUITE_P(Ways, EndsProcess,
                         ::testing::Combine(::testing::ValuesIn(end_rows),
                                            ::testing::Values(beside_bystander, per_case_command)),
                         [](const auto& row_info) {
                             return std::string(std::get<0>(row_info.param).name) + "_" +
                                    std::get<1>(row_info.param).name;
                         });

// pthread_exit ends the case, not the run: the case fails with a text that says why.
TEST_F(ProcessEnd, ACaseThatEndsItsThreadFails) {
    StartOptions options;
    options.arguments = {"--exact", "--", "ends_process"};
    options.changes = environment("pthread_exit");
    StartedProcess suite(PROCESS_END_SUITE, options);
    std::optional<Ending> ending = suite.wait_for(end_limit);
    ASSERT_TRUE(ending) << "the suite did not end";
    EXPECT_EQ(*ending, Ending{.exit_code = 101}) << describe(*ending) << "\n" << suite.err();
    expect_nothing_left_behind(suite);
    EXPECT_NE(suite.out().find("test ends_process ... FAILED\n"), std::string::npos) << suite.out();
    EXPECT_NE(suite.out().find("the test ended its own thread (pthread_exit or a cancellation) before returning\n"),
              std::string::npos)
        << suite.out();
    EXPECT_NE(suite.out().find("test result: FAILED. 0 passed; 1 failed;"), std::string::npos) << suite.out();
    EXPECT_EQ(suite.err(), "");
}

// The cases check what they start, and their own handler, themselves.
TEST_F(ProcessEnd, CasesAndWhatTheyStartSeeTheProgramsSignalState) {
    StartOptions options;
    options.arguments = {"--exact", "helper_dies_on_sigterm", "own_sigterm_handler"};
    options.changes = environment("return");
    StartedProcess suite(PROCESS_END_SUITE, options);
    std::optional<Ending> ending = suite.wait_for(end_limit);
    ASSERT_TRUE(ending) << "the suite did not end";
    EXPECT_EQ(*ending, Ending{.exit_code = 0}) << describe(*ending) << "\n" << suite.out();
    EXPECT_NE(suite.out().find("test result: ok. 2 passed;"), std::string::npos) << suite.out();
}

// The runner still hears SIGTERM after a case's own handler came and went.
TEST_F(ProcessEnd, TheRunnerStillHearsSigtermAfterACasesOwnHandler) {
    StartOptions options;
    options.arguments = {"--test-threads", "1", "--exact", "own_sigterm_handler", "ends_process"};
    options.changes = environment("wait");
    StartedProcess suite(PROCESS_END_SUITE, options);
    ASSERT_TRUE(wait_for_notes("ready", 1)) << "the case did not get ready";
    ASSERT_TRUE(wait_for_notes("started", 1)) << "the tool did not start";
    ASSERT_EQ(::kill(suite.pid(), SIGTERM), 0);
    std::optional<Ending> ending = suite.wait_for(end_limit);
    ASSERT_TRUE(ending) << "the suite did not end";
    EXPECT_EQ(*ending, Ending{.signal = SIGTERM}) << describe(*ending) << "\n" << suite.out();
    expect_nothing_left_behind(suite);
}

// As a terminal sends it: to the whole foreground process group.
TEST_F(ProcessEnd, CtrlCToTheGroupEndsTheCasesChildren) {
    StartOptions options;
    options.arguments = {"--exact", "child_waits_for_interrupt"};
    options.changes = environment("return");
    StartedProcess suite(PROCESS_END_SUITE, options);
    ASSERT_TRUE(wait_for_notes("child", 1)) << "the case's child did not start";
    ASSERT_EQ(::kill(-suite.pid(), SIGINT), 0);
    std::optional<Ending> ending = suite.wait_for(end_limit);
    ASSERT_TRUE(ending) << "the suite did not end";
    EXPECT_EQ(*ending, Ending{.signal = SIGINT}) << describe(*ending) << "\n" << suite.out();
    expect_nothing_left_behind(suite);
}

// A tool that starts a daemon in a session of its own (slow_yop with
// SLOW_YOP_DAEMON): the daemon goes with the run, however the run ends.
class Daemon : public ProcessEnd {
protected:
    EnvironmentChanges daemon_environment(const std::string& how) const {
        EnvironmentChanges changes = environment(how);
        changes["SLOW_YOP_DAEMON"] = "1";
        return changes;
    }
};

TEST_F(Daemon, GoesWithARunThatPasses) {
    StartOptions options;
    options.arguments = {"--exact", "ends_process"};
    options.changes = daemon_environment("return");
    // The tool answers at once and leaves its daemon behind.
    options.changes["SLOW_YOP_QUICK"] = "any";
    StartedProcess suite(PROCESS_END_SUITE, options);
    std::optional<Ending> ending = suite.wait_for(end_limit);
    ASSERT_TRUE(ending) << "the suite did not end";
    EXPECT_EQ(*ending, Ending{.exit_code = 0}) << describe(*ending) << "\n" << suite.out() << suite.err();
    ASSERT_EQ(daemons(), 1u);
    expect_nothing_left_behind(suite);
}

TEST_F(Daemon, GoesWithARunThatEndsEarly) {
    StartOptions options;
    options.arguments = {"--exact", "ends_process"};
    options.changes = daemon_environment("exit");
    StartedProcess suite(PROCESS_END_SUITE, options);
    std::optional<Ending> ending = suite.wait_for(end_limit);
    ASSERT_TRUE(ending) << "the suite did not end";
    EXPECT_EQ(*ending, Ending{.exit_code = 101}) << describe(*ending) << "\n" << suite.err();
    ASSERT_EQ(daemons(), 1u);
    expect_nothing_left_behind(suite);
}

TEST_F(Daemon, GoesWithAnInterruptedRun) {
    StartOptions options;
    options.arguments = {"--exact", "ends_process"};
    options.changes = daemon_environment("wait");
    StartedProcess suite(PROCESS_END_SUITE, options);
    ASSERT_TRUE(wait_for_notes("ready", 1)) << "the case did not get ready";
    ASSERT_TRUE(wait_for_notes("started", 1)) << "the tool did not start";
    ASSERT_EQ(::kill(suite.pid(), SIGINT), 0);
    std::optional<Ending> ending = suite.wait_for(end_limit);
    ASSERT_TRUE(ending) << "the suite did not end";
    EXPECT_EQ(*ending, Ending{.signal = SIGINT}) << describe(*ending) << "\n" << suite.err();
    ASSERT_EQ(daemons(), 1u);
    expect_nothing_left_behind(suite);
}

}  // namespace
