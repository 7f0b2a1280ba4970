#include "runner/runner.hpp"

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), {});
    return 0;
}
