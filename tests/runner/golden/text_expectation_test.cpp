// Expectations that allow for varying text: [HOME], [..], "..." and [re]
// lines matched, not matched, kept by an update; the diff of a mismatch.

#include "runner/golden/text_expectation.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using runner::golden::compare_text;
using runner::golden::with_home_placeholder;

// A boundary is judged on both sides of the home's text. A space, a quote, a slash or the end may
// follow it, while a letter or a dot there means a longer name. A letter before it, as in
// /var/tmp/.tmpAb3, means the text is the tail of another path, so it stays.
TEST(HomePlaceholder, StandsForTheHomeAtPathBoundariesOnly) {
    struct Row {
        std::string actual;
        std::string shown;
        const char* why;
    };
    const std::string home = "/tmp/.tmpAb3";
    const Row rows[] = {
        {"Initialized empty Git repository in /tmp/.tmpAb3/.git/\n",
         "Initialized empty Git repository in [HOME]/.git/\n", "a path under the home"},
        {"/tmp/.tmpAb3", "[HOME]", "the home alone"},
        {"cd '/tmp/.tmpAb3': done", "cd '[HOME]': done", "between quotes"},
        {"/tmp/.tmpAb3 /tmp/.tmpAb3/x", "[HOME] [HOME]/x", "every time it stands"},
        {"/tmp/.tmpAb3d/x", "/tmp/.tmpAb3d/x", "a longer name that starts like the home"},
        {"/tmp/.tmpAb3.bak", "/tmp/.tmpAb3.bak", "a name with more after a dot"},
        {"/var/tmp/.tmpAb3", "/var/tmp/.tmpAb3", "the home's text at the end of another path"},
        {"x/tmp/.tmpAb3", "x/tmp/.tmpAb3", "after a letter"},
        {"", "", "nothing"},
    };
    for (const Row& row : rows) EXPECT_EQ(with_home_placeholder(row.actual, home), row.shown) << row.why;
    // Traced with the home /h: the first /h is followed by a space and becomes [HOME], /home goes
    // on with a letter and stays, and /h/x goes on with a slash and becomes [HOME]/x.
    EXPECT_EQ(with_home_placeholder("/h and /home and /h/x", "/h"), "[HOME] and /home and [HOME]/x")
        << "a home that is a part of other text is replaced only where it stands whole";
    EXPECT_EQ(with_home_placeholder("a /h b", ""), "a /h b") << "no home replaces nothing";
}

TEST(TextExpectation, PlaceholdersAndPatternsMatchOrNot) {
    struct Row {
        std::string expected;
        std::string actual;
        bool matches;
        const char* why;
    };
    // Two rows worth tracing: a[..]b[..]c fits a1b2b3c because the first [..] can take 1 and the
    // second 2b3, so a b inside the varying text does no harm. The pattern v[0-9]+ finds v12 in
    // v12.3 but leaves .3 over, and a part match is not enough.
    const Row rows[] = {
        {"a\nb\n", "a\nb\n", true, "the same text"},
        {"a\nb\n", "a\nb", false, "a missing last line feed counts"},
        {"a\r\n", "a\n", false, "line ends count"},
        {"took [..] ms\n", "took 12 ms\n", true, "[..] within a line"},
        {"took [..] ms\n", "took ms\n", false, "the text around it stays"},
        {"[..]\n", "\n", true, "[..] matches nothing too"},
        {"a[..]b[..]c\n", "a1b2b3c\n", true, "several [..] in one line"},
        {"a[..]\n", "a\nb\n", false, "[..] never matches a line feed"},
        {"first\n...\nlast\n", "first\nx\ny\nlast\n", true, "... over several lines"},
        {"first\n...\nlast\n", "first\nlast\n", true, "... over none"},
        {"...\n", "", true, "... alone matches an empty text"},
        {"first\n...\nlast\n", "first\nx\n", false, "the line after ... must come"},
        {"...\nx\n...\n", "a\nx\nb\nx\nc\n", true, "... on both sides of a line"},
        {"[re] v[0-9]+\\.[0-9]+\n", "v12.3\n", true, "a line matched by a pattern"},
        {"[re] v[0-9]+\n", "v12.3\n", false, "a pattern matches the whole line"},
        {"[re] (\n", "(\n", false, "a pattern that does not compile matches nothing"},
        {" [re] x\n", " [re] x\n", true, "[re] only at the start of a line"},
        {"in [HOME]/x\n", "in [HOME]/x\n", true, "[HOME] as the actual text shows the home"},
        {"[..]\n", "a\nb\n", false, "one line for one line"},
    };
    for (const Row& row : rows) {
        const auto comparison = compare_text(row.expected, row.actual);
        EXPECT_EQ(comparison.matches, row.matches) << row.why << "\n" << comparison.difference;
        // The difference is empty exactly when the texts match, so the two fields can never
        // disagree about a row.
        EXPECT_EQ(comparison.difference.empty(), row.matches) << row.why;
    }
}

// An update works line by line: an expected line that still fits keeps its placeholder, and the
// others take the actual text. In the row with head, ... and end, the ... absorbs x and stays, and
// just the last line is rewritten to new end.
TEST(TextExpectation, AnUpdateKeepsWhatStillMatchesAndWritesTheRest) {
    struct Row {
        std::string expected;
        std::string actual;
        std::string updated;
        const char* why;
    };
    const Row rows[] = {
        {"at [..]\n...\nend\n", "at 5\nx\ny\nend\n", "at [..]\n...\nend\n", "a match is kept whole"},
        {"at [..]\nok\n", "at 5\nfailed\n", "at [..]\nfailed\n", "only the line that no longer matches changes"},
        {"at [..]\nok\n", "gone\nok\n", "gone\nok\n", "a placeholder that no longer matches gives way"},
        {"head\n...\nend\n", "head\nx\nnew end\n", "head\n...\nnew end\n", "... stays, absorbing what it can"},
        {"[re] [0-9]+\nb\n", "42\nb\nc\n", "[re] [0-9]+\nb\nc\n", "a pattern kept, a new line added"},
        {"a\nb\n", "a\n", "a\n", "a line that is gone is dropped"},
        {"[HOME]/x\n", "[HOME]/y\n", "[HOME]/y\n", "the actual text keeps its [HOME]"},
    };
    for (const Row& row : rows) {
        const auto comparison = compare_text(row.expected, row.actual);
        EXPECT_EQ(comparison.updated, row.updated) << row.why;
        // Feeds the updated text back in against the same actual text. A row whose written result
        // were itself wrong would pass the comparison above but fail here.
        EXPECT_TRUE(compare_text(comparison.updated, row.actual).matches) << row.why << ": the update must match";
    }
}

// Lines that agree are shown as context with the actual text, not the placeholder: "when: [..]"
// appears as "when: now" and the ... as the x it took. That leaves a single pair of - and + lines
// for the reader.
TEST(TextExpectation, TheDiffShowsOnlyWhatDisagreesAtTheExpectationsLine) {
    const auto comparison = compare_text("when: [..]\n...\nresult: ok\n", "when: now\nx\nresult: bad\n");
    EXPECT_EQ(comparison.difference,
              "--- expected\n+++ actual\n@@ -1,3 +1,3 @@\n when: now\n x\n-result: ok\n+result: bad");
    // The number counts from 1 in the expectation's lines, not in the diff, whose three heading
    // lines would shift it.
    EXPECT_EQ(comparison.first_differing_line, 3u);
    EXPECT_EQ(compare_text("a\nb\nc\n", "a\nb\nd\n").first_differing_line, 3u);
    EXPECT_EQ(compare_text("a\n", "a\nmore\n").first_differing_line, 1u) << "never past the expectation's last line";
}

// Escape, carriage return and delete are written out as text so that a diff cannot steer the
// terminal it is printed on; the tab is left as it is.
TEST(TextExpectation, ControlBytesAreShownAndALongDiffIsCut) {
    EXPECT_EQ(compare_text("", "\x1b[1mbold\r\x7f\tx\n").difference,
              "--- expected\n+++ actual\n@@ -0,0 +1,1 @@\n+\\x1b[1mbold\\r\\x7f\tx");
    std::string many;
    for (int i = 0; i < 200; ++i) many += std::to_string(i) + "\n";
    const std::string diff = compare_text("", many).difference;
    EXPECT_EQ(std::count(diff.begin(), diff.end(), '\n'), runner::golden::max_diff_lines);
    // The 80 lines kept are 3 of heading and 77 of text, +0 to +76, which leaves 200 - 77 = 123
    // for the note. The note ends without a line feed, so counting line feeds gives the kept lines
    // alone.
    EXPECT_TRUE(diff.ends_with("\n+76\n(123 more lines not shown)")) << diff.substr(diff.size() - 60);
    // The c has no line feed after it and still counts as a third line. In the next check the last
    // line feed ends line two and does not begin another.
    EXPECT_EQ(runner::golden::shown_lines("a\nb\nc", 2), "a\nb\n(1 more line not shown)");
    EXPECT_EQ(runner::golden::shown_lines("a\nb\n", 2), "a\nb\n") << "nothing left out, nothing said";
}

}  // namespace
