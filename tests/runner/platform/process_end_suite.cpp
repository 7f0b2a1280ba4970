// Cases that do what case code sometimes does to its process: end it, end
// their own thread, start helpers and signal them, handle signals of their
// own. Each case that ends the process first makes a home and starts a slow
// tool (slow_yop), so that the tests can see that neither outlives the run.
//
// PROCESS_END_HOW names how `ends_process` ends; PROCESS_END_TOOLS (default
// 1) how many cases must hold their home and tool (each notes ready.<case> in
// SLOW_YOP_DIR once both are registered) before it does; PROCESS_END_TOOL is
// the tool to start.

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "runner/platform/process.hpp"
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"
#include "tests/golden_yop/golden_home.hpp"
#include "tests/runner/support/slow_yop_scene.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;

std::string env_or(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : fallback;
}

std::filesystem::path notes_dir() { return env_or("SLOW_YOP_DIR", "."); }

// Notes in SLOW_YOP_DIR that the case holds its home and its tool, both
// registered for the clean-up: a test may end the process from now on.
void note_ready(const std::string& case_name) {
    runner::test_support::leave_slow_yop_note(notes_dir(), "ready." + case_name, case_name);
}

// Waits, at most 30 seconds, until `count` cases hold their home and tool
// and the tools run (slow_yop notes started.<pid>).
void wait_for_tools(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    if (!runner::test_support::slow_yop_notes_arrive(notes_dir(), "ready", count, deadline) ||
        !runner::test_support::slow_yop_notes_arrive(notes_dir(), "started", count, deadline))
        RUNNER_FAIL("the tools did not start");
}

runner::platform::Child start_tool() {
    runner::platform::Command command{.program = env_or("PROCESS_END_TOOL", "slow_yop")};
    command.arg("setup");
    return RUNNER_REQUIRE_OK(runner::platform::Child::spawn(command));
}

struct ThrowsWhenDestroyed {
    ~ThrowsWhenDestroyed() noexcept(false) { throw std::runtime_error("thrown by a destructor"); }
};

// Deep enough for any stack a case gets; `volatile` keeps every frame.
int overflow(int depth) {
    if (depth < 0) return 0;
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return overflow(depth + 1) + frame[0];
}

void end_as(const std::string& how) {
    if (how == "exit") std::exit(0);
    if (how == "quick_exit") std::quick_exit(0);
    if (how == "_exit") ::_exit(3);
    if (how == "abort") std::abort();
    if (how == "terminate") std::terminate();
    if (how == "throwing_destructor") {
        // Thrown while another exception unwinds: there is no catching that.
        try {
            ThrowsWhenDestroyed thrower;
            throw std::runtime_error("first");
        } catch (...) {
        }
    }
    if (how == "stack_overflow") (void)overflow(0);
    if (how == "segfault") ::raise(SIGSEGV);
    if (how == "pthread_exit") ::pthread_exit(nullptr);
    if (how == "wait") {
        // Until a signal from outside ends the process, at most 30 seconds.
        std::this_thread::sleep_for(30s);
        RUNNER_FAIL("no signal came");
    }
    if (how == "return") return;
    RUNNER_FAIL("unknown PROCESS_END_HOW: " + how);
}

pid_t spawn_plain(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int error = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) RUNNER_FAIL("posix_spawnp failed");
    return pid;
}

// The mask (SigBlk) or the ignored set (SigIgn) of process `pid`, as /proc shows it.
unsigned long long signal_set_of(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    RUNNER_FAIL("no " + field + " in /proc/" + std::to_string(pid) + "/status");
}

bool in_set(unsigned long long set, int signal_number) { return ((set >> (signal_number - 1)) & 1U) != 0; }

volatile sig_atomic_t handled_signal = 0;
void note_signal(int signal_number) { handled_signal = signal_number; }

}  // namespace

RUNNER_CASE(ends_process) {
    golden::GoldenHome home = golden::GoldenHome::create();
    runner::platform::Child tool = start_tool();
    note_ready("ends_process");
    wait_for_tools(std::stoul(env_or("PROCESS_END_TOOLS", "1")));
    end_as(env_or("PROCESS_END_HOW", "return"));
    (void)tool.read_outputs();
    (void)tool.wait();
}

// Holds a home and a running tool while `ends_process` ends the process.
RUNNER_CASE(bystander) {
    golden::GoldenHome home = golden::GoldenHome::create();
    runner::platform::Child tool = start_tool();
    note_ready("bystander");
    (void)tool.read_outputs();
    (void)tool.wait();
}

// A helper the case starts must see the signal mask and dispositions the
// program started with: here none blocked and SIGPIPE not ignored.
RUNNER_CASE(helper_dies_on_sigterm) {
    pid_t helper = spawn_plain({"sleep", "600"});
    // The helper's own state once it runs sleep; until then it is the case's copy.
    const std::filesystem::path exe = "/proc/" + std::to_string(helper) + "/exe";
    std::error_code error;
    for (int tries = 0; tries < 5000 && std::filesystem::read_symlink(exe, error).filename() != "sleep"; ++tries)
        std::this_thread::sleep_for(1ms);
    const unsigned long long blocked = signal_set_of(helper, "SigBlk");
    const unsigned long long ignored = signal_set_of(helper, "SigIgn");
    if (blocked != 0 || in_set(ignored, SIGPIPE)) {
        ::kill(helper, SIGKILL);
        ::waitpid(helper, nullptr, 0);
        RUNNER_FAIL("the helper starts with signals blocked or SIGPIPE ignored: SigBlk " + std::to_string(blocked) +
                    ", SigIgn " + std::to_string(ignored));
    }
    RUNNER_ASSERT_EQ(::kill(helper, SIGTERM), 0);
    int status = 0;
    RUNNER_ASSERT_EQ(::waitpid(helper, &status, 0), helper);
    RUNNER_ASSERT(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

// The case's own handler runs when the case raises the signal, on the case's thread.
RUNNER_CASE(own_sigterm_handler) {
    struct sigaction own {};
    struct sigaction previous {};
    own.sa_handler = note_signal;
    ::sigemptyset(&own.sa_mask);
    RUNNER_ASSERT_EQ(::sigaction(SIGTERM, &own, &previous), 0);
    handled_signal = 0;
    ::raise(SIGTERM);
    const int seen = handled_signal;
    ::sigaction(SIGTERM, &previous, nullptr);
    RUNNER_ASSERT_EQ(seen, SIGTERM, "the case's SIGTERM handler did not run");
}

// Starts a child in the run's process group and waits for it; a terminal's
// Ctrl-C must end it with the run. Its process id goes to SLOW_YOP_DIR/child.<pid>.
RUNNER_CASE(child_waits_for_interrupt) {
    pid_t child = spawn_plain({"sleep", "600"});
    runner::test_support::leave_slow_yop_note(notes_dir(), "child." + std::to_string(child), std::to_string(child));
    int status = 0;
    ::waitpid(child, &status, 0);
    RUNNER_FAIL("the child ended before the run");
}
