// A suite whose program prints before main, from a static constructor,
// through the C library's buffer and the C++ stream.

#include <cstdio>
#include <iostream>

#include "runner/runner.hpp"

namespace {

struct PrintsBeforeMain {
    PrintsBeforeMain() {
        std::printf("printed by printf before main\n");
        std::cout << "printed by std::cout before main\n";
        std::fputs("printed to stderr before main\n", stderr);
    }
};

const PrintsBeforeMain prints_before_main;

}  // namespace

RUNNER_CASE(prints_in_its_case) { std::printf("printed by the case\n"); }
