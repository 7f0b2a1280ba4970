// Cases of the discovery fixture declared with the case macros, whose names
// the declaration makes: a suite's prefix, a table's rows and a template's types.
#include <utility>
#include <vector>
#include "runner/runner.hpp"

RUNNER_CASE(in_a_suite, runner::suite("grouped")) {}

static const std::vector<runner::TableRow<int>> numbered = {
    RUNNER_ROW("row one; two", 1),
    RUNNER_ROW("[row] three", 3),
};

RUNNER_TABLE_CASE(table_in_a_suite, numbered, runner::suite("grouped")) { RUNNER_ASSERT_GT(row, 0); }

RUNNER_TEMPLATE_CASE(by_type, T, int, std::pair<int, long>) { RUNNER_ASSERT(T{} == T{}); }
