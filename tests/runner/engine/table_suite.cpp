// A suite of table cases: one declaration over a table of rows gives a case
// per row, named after the case and the row and positioned at the row's name,
// with the declaration's attributes. A plain case sorts among the rows.

#include <optional>
#include <string>
#include <vector>
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

struct Parity {
    int number;
    bool even;
};

static const std::vector parities = {
    RUNNER_ROW("zero", Parity{0, true}),
    RUNNER_ROW("one", Parity{1, false}),
    RUNNER_ROW("seven is even", Parity{7, true}),
    RUNNER_ROW("minus two", Parity{-2, true}),
};

RUNNER_TABLE_CASE(parity, parities) { RUNNER_ASSERT_EQ(row.number % 2 == 0, row.even, "parity"); }

RUNNER_CASE(parity_plain) {}

static const std::vector<runner::TableRow<std::string>> words = {
    RUNNER_ROW("empty", std::string()),
    RUNNER_ROW("short", std::string("ab")),
    RUNNER_ROW("long", std::string("abcdef")),
};

RUNNER_TABLE_CASE(word_is_short, words, runner::should_panic("too short"), runner::CaseKind::Integration) {
    if (row.size() < 3) RUNNER_FAIL("too short: " + row);
}

RUNNER_TABLE_CASE(word_message, words, runner::returns_message) {
    if (row.empty()) return "the word is empty";
    return std::nullopt;
}

RUNNER_TABLE_CASE(word_status, words, runner::returns_status) { return row.size() == 2 ? 3 : 0; }

RUNNER_TABLE_CASE(word_later, words, runner::ignore("not yet")) { RUNNER_FAIL("an ignored row must not run"); }
