// Declares a case whose name declared_suite_main.cpp declares too; a suite
// built from both files must refuse to start.

#include "runner/runner.hpp"

RUNNER_CASE(alpha_passes) {}
