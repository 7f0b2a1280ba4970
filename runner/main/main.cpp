// The entry point of a suite that is only its cases: a suite links
// runner::main and every case it declares with RUNNER_CASE runs.

#include "runner/engine/case_registration.hpp"
#include "runner/run_suite.hpp"

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), runner::engine::registered_cases());
    return 0;
}
