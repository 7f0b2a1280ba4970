// Cases that end their worker process in every way a case can, beside cases
// that pass while they hold a home and run a tool. The bad ones hold a home
// and a tool too when they end, so that the tests can see that neither
// outlives the run. Run under TEST_CASE_TIMEOUT, or `never_returns` never does.
//
// EARLY_END_TOOL is the tool to start (a shell script that sleeps); the cases
// that end their worker start it with "hold", which sleeps until it is ended.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "runner/platform/process.hpp"
#include "runner/runner.hpp"
#include "tests/golden_yop/golden_home.hpp"

namespace {

using namespace std::chrono_literals;

runner::platform::Child start_tool(const char* how) {
    const char* tool = std::getenv("EARLY_END_TOOL");
    runner::platform::Command command{.program = tool != nullptr ? tool : "early_end_tool"};
    command.arg(how);
    return RUNNER_REQUIRE_OK(runner::platform::Child::spawn(command));
}

// A home and a tool that runs until it is ended: what a dead worker leaves.
struct Held {
    golden::GoldenHome home = golden::GoldenHome::create();
    runner::platform::Child tool = start_tool("hold");
};

// A tool that ends by itself after a short while.
void run_short_tool() {
    runner::platform::Child tool = start_tool("briefly");
    (void)tool.read_outputs();
    RUNNER_ASSERT_EQ(RUNNER_REQUIRE_OK(tool.wait()).code, std::optional<int>(0));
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

// A fault, not an error that the undefined-behaviour checker reports first.
__attribute__((no_sanitize("null"))) void store_through_null() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

}  // namespace

RUNNER_CASE(a_passes_with_a_home) {
    golden::GoldenHome home = golden::GoldenHome::create();
    run_short_tool();
    std::printf("a home and a tool that ended\n");
}

RUNNER_CASE(b_dereferences_null) {
    Held held;
    std::printf("before the null pointer\n");
    store_through_null();
}

RUNNER_CASE(c_passes_with_a_home) {
    golden::GoldenHome home = golden::GoldenHome::create();
    run_short_tool();
    std::cout << "another home\n";
}

RUNNER_CASE(d_aborts) {
    Held held;
    std::printf("before abort\n");
    std::abort();
}

RUNNER_CASE(e_throws_from_a_destructor) {
    Held held;
    std::printf("before the destructor\n");
    // Thrown while another exception unwinds: std::terminate.
    ThrowsWhenDestroyed throws;
    throw std::runtime_error("unwinding");
}

RUNNER_CASE(f_overflows_its_stack) {
    Held held;
    std::printf("before the overflow\n");
    (void)overflow(0);
}

RUNNER_CASE(g_underscore_exit) {
    Held held;
    std::printf("before _exit\n");
    std::fflush(stdout);
    ::_exit(0);
}

RUNNER_CASE(h_exit_from_a_detached_thread) {
    Held held;
    std::printf("before exit\n");
    std::thread([] { std::exit(0); }).detach();
    std::this_thread::sleep_for(30s);
    RUNNER_FAIL("exit did not end the process");
}

RUNNER_CASE(i_kills_its_own_process) {
    Held held;
    std::printf("before SIGKILL\n");
    ::kill(::getpid(), SIGKILL);
    std::this_thread::sleep_for(30s);
}

RUNNER_CASE(j_never_returns) {
    Held held;
    std::printf("before the wait\n");
    for (;;) std::this_thread::sleep_for(1s);
}

RUNNER_CASE(k_passes_plainly) { std::printf("plain\n"); }

RUNNER_CASE(l_fails_plainly) { RUNNER_ASSERT_EQ(1 + 1, 3); }
