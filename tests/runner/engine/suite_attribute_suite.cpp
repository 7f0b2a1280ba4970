// A suite of cases grouped by runner::suite: each is named after its suite,
// with the other attributes and in table cases too.

#include <string>
#include <vector>
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

RUNNER_CASE(reads_a_number, runner::suite("parser")) {}

RUNNER_CASE(refuses_garbage, runner::suite("parser"), runner::should_panic("garbage")) { RUNNER_FAIL("garbage in"); }

RUNNER_CASE(reads_a_word, runner::suite("parser"), runner::CaseKind::Integration) {
    RUNNER_ASSERT_EQ(std::string("word"), "ward");
}

RUNNER_CASE(prints_colours, runner::ignore("no terminal"), runner::suite("printer")) {}

RUNNER_CASE(prints_a_number, runner::suite("printer"), runner::returns_status) { return 0; }

RUNNER_CASE(outside_any_suite) {}

static const std::vector<runner::TableRow<int>> widths = {
    RUNNER_ROW("narrow", 1),
    RUNNER_ROW("wide", 80),
};

RUNNER_TABLE_CASE(pads_to_width, widths, runner::suite("printer")) { RUNNER_ASSERT_LT(row, 40); }
