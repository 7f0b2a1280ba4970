// A table with two rows of one name: the suite stops at its start.

#include <vector>
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

static const std::vector numbers = {
    RUNNER_ROW("one", 1),
    RUNNER_ROW("two", 2),
    RUNNER_ROW("one", 3),
};

RUNNER_TABLE_CASE(positive, numbers) { RUNNER_ASSERT_GT(row, 0); }
