// A suite built with --coverage whose one case fails: its coverage data must
// still be written, by the process that ran the case.

#include "runner/runner.hpp"

RUNNER_CASE(fails_under_coverage) { RUNNER_ASSERT_EQ(2 + 2, 5); }
