// A suite built with --coverage whose case fails: its coverage data must be
// written all the same.

#include "runner/runner.hpp"

RUNNER_CASE(fails) { RUNNER_ASSERT(1 + 1 == 3); }

RUNNER_CASE(passes) { RUNNER_ASSERT(2 + 2 == 4); }
