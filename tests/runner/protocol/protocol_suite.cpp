// A small suite for the end-to-end checks of what the runner does when a
// build system runs it with its test variables set: cases that pass, print,
// fail and are ignored, one that reports where its home was made, and an
// ignored one that waits to be killed.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "runner/golden/home.hpp"
#include "runner/platform/environment.hpp"
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

RUNNER_CASE(alpha_passes) {}

RUNNER_CASE(bravo_prints_and_passes) { std::cout << "bravo was here\n"; }

RUNNER_CASE(charlie_fails) {
    std::cout << "charlie <is> about to fail & say so\n";
    RUNNER_FAIL("charlie \"failed\" on purpose");
}

RUNNER_CASE(delta_ignored, runner::ignore("not today")) {}

RUNNER_CASE(echo_passes) {}

RUNNER_CASE(foxtrot_passes) {}

// Prints the folder its home was made in.
RUNNER_CASE(home_folder) {
    runner::golden::Home home = runner::golden::Home::create();
    std::cout << "home made in " << home.path().parent_path().string() << "\n";
}

// Makes the file PROTOCOL_SUITE_STARTED names, then waits to be killed (a
// minute at most, so that a test that forgets it leaves nothing behind).
RUNNER_CASE(waits_to_be_killed, runner::ignore("only runs to be killed")) {
    if (auto started = runner::platform::env_text("PROTOCOL_SUITE_STARTED")) std::ofstream{*started} << "started\n";
    for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), runner::registered_cases());
    return 0;
}
