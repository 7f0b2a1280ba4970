/*
 * Builds the help text from a table of options and writes it to standard output. The text is a
 * usage line, one entry for each option that is not hidden, a fixed explanation and a closing
 * section chosen by the caller. An entry is a head with the option's names and hint, followed by
 * its description, which is split at its newlines, cut into words and refilled into rows that fit
 * beside the heads. The functions share no mutable state, so the result depends only on the
 * arguments.
 */
#include "runner/cli/help_text.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "runner/platform/console.hpp"

namespace runner::cli {
namespace {

// Descriptions start in this column, or on the next line when the head of an
// entry reaches it.
constexpr std::size_t description_column = 24;
// With the 24 columns of indent, a filled description row ends by column 78.
constexpr std::size_t row_width = 54;

// Appended as stored, without rewrapping, so its line breaks are the ones printed.
constexpr std::string_view explanations = R"(

The FILTER string is tested against the name of all tests, and only those
tests whose names contain the filter are run. Multiple filter strings may
be passed, which will run all tests matching any of the filters.

By default, all tests are run in parallel. This can be altered with the
--test-threads flag when running tests (set it to 1).

By default, the tests are run in alphabetical order. Use --shuffle to run
the tests in random order. Pass the generated "shuffle seed" to
--shuffle-seed to run the tests in the same order again. Note that
--shuffle and --shuffle-seed do not affect whether the tests are run in
parallel.

All tests have their standard output and standard error captured by default.
This can be overridden with the --no-capture flag to a value other than "0".
Logging is not captured by default.
)";

}  // namespace

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this file.
const std::string_view attributes_help = R"(
Test Attributes:

    `RUNNER_CASE(name)`      - Indicates a function is a test to be run. This function
                               takes no arguments.
    `RUNNER_BENCH(name)`     - Indicates a function is a benchmark to be run. This
                               function takes one argument (runner::Bencher& bencher).
    `runner::should_panic()` - This function (also marked with `RUNNER_CASE(name)`) will only pass if
                               the code causes a panic (an assertion failure or RUNNER_FAIL)
                               A message may be provided, which the failure string must
                               contain: RUNNER_CASE(name, runner::should_panic("foo")).
    `runner::ignore()`       - When applied to a function which is already attributed as a
                               test, then the test runner will ignore these tests during
                               normal test runs. Running with --ignored or --include-ignored will run
                               these tests.
)";

namespace {

// The words are views into `line`, so the text behind it must outlive them. Runs of blanks count
// as one gap, which drops any alignment by spaces inside a description.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    constexpr std::string_view blanks = " \t\r\v\f";
    std::size_t at = line.find_first_not_of(blanks);
    while (at != std::string_view::npos) {
        std::size_t end = std::min(line.find_first_of(blanks, at), line.size());
        words.push_back(line.substr(at, end - at));
        at = line.find_first_not_of(blanks, end);
    }
    return words;
}

// The description set into rows of at most row_width characters, each stored
// line on rows of its own; lines without words give no row.
std::vector<std::string> description_rows(std::string_view description) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    // `<=` lets an empty last line pass through harmlessly; the loop ends because the last line
    // sets `start` to size + 1.
    while (start <= description.size()) {
        std::size_t end = std::min(description.find('\n', start), description.size());
        std::string row;
        for (std::string_view word : words_of(description.substr(start, end - start))) {
            // The 1 is the joining space: a row of 50 takes a word of 3 (54) but not one of 4
            // (55). A word longer than the width is not split and gets a row of its own.
            if (!row.empty() && row.size() + 1 + word.size() > row_width) {
                rows.push_back(std::move(row));
                // A moved-from string has no guaranteed content, so it is emptied before reuse.
                row.clear();
            }
            if (!row.empty()) row += ' ';
            row += word;
        }
        if (!row.empty()) rows.push_back(std::move(row));
        start = end + 1;
    }
    return rows;
}

std::string entry(const OptionSpec& spec) {
    std::string text = "    ";
    if (spec.short_name != '\0') {
        text += '-';
        text += spec.short_name;
        text += spec.long_name.empty() ? " " : ", ";
    } else {
        // As wide as "-h, ", so long names line up whether or not there is a short one.
        text += "    ";
    }
    if (!spec.long_name.empty()) {
        text += "--";
        text += spec.long_name;
        text += ' ';
    }
    if (spec.arity != Arity::Flag) text += spec.hint;

    const std::string indent(description_column, ' ');
    // "    -Z unstable-options" is 23 characters and is padded by one space; "    " twice plus
    // "--include-ignored " is 26, so its description starts on the next line.
    if (text.size() < description_column)
        text.resize(description_column, ' ');
    else
        text += "\n" + indent;
    std::vector<std::string> rows = description_rows(spec.description);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) text += "\n" + indent;
        text += rows[i];
    }
    return text;
}

}  // namespace

std::string help_text(std::string_view program_name, std::span<const OptionSpec> table,
                      std::string_view cases_section) {
    std::string text = "Usage: " + std::string(program_name) + " [OPTIONS] [FILTERS...]\n\nOptions:\n";
    bool first = true;
    for (const OptionSpec& spec : table) {
        if (spec.hidden) continue;
        // The break goes before each entry but the first one shown, so hidden options leave no
        // empty line.
        if (!first) text += '\n';
        first = false;
        text += entry(spec);
    }
    text += '\n';
    text += explanations;
    text += cases_section;
    return text;
}

void write_help(std::string_view program_name, std::string_view cases_section) {
    // Nothing useful can be done when standard output is gone; the help path
    // ends the process with success either way.
    (void)platform::write_stdout(help_text(program_name, option_table(), cases_section));
}

}  // namespace runner::cli
