/*
 * Checks the unified diff of two texts in two ways. A table compares whole diffs byte for byte,
 * covering hunk heads, context, line ends and a missing final line end. Another test rebuilds both
 * texts from the diff and compares the number of edits with one computed independently, so it
 * accepts any script of the smallest size. The last test fixes the order and size of the output
 * for large texts with almost nothing in common.
 */
#include "runner/vocabulary/text_diff.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using runner::unified_diff;

struct DiffRow {
    const char* why;
    std::string expected;
    std::string actual;
    std::string diff;
};

// Each change pairs a line number, counted from 1, with the text that replaces that line. Changes
// numbered beyond the count have no effect, and if a number occurs twice the first one wins.
std::string numbered_lines(int count, const std::vector<std::pair<int, std::string>>& changes = {}) {
    std::string text;
    for (int line = 1; line <= count; ++line) {
        auto changed = std::find_if(changes.begin(), changes.end(), [&](const auto& c) { return c.first == line; });
        text += (changed == changes.end() ? std::to_string(line) : changed->second) + "\n";
    }
    return text;
}

// Equal texts give an empty diff, without even these two lines, so rows prepend it only where a
// difference is expected.
const std::string head = "--- expected\n+++ actual\n";

TEST(UnifiedDiff, ShowsEachDifferenceWithThreeLinesOfContextAndLineNumbers) {
    const DiffRow rows[] = {
        {"equal texts", "a\nb\n", "a\nb\n", ""},
        {"both empty", "", "", ""},
        {"one changed line amid others", numbered_lines(10), numbered_lines(10, {{5, "five"}}),
         head + "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
        {"added at the start", "a\nb\n", "new\na\nb\n", head + "@@ -1,2 +1,3 @@\n+new\n a\n b\n"},
        {"removed at the end", "a\nb\nc\n", "a\nb\n", head + "@@ -1,3 +1,2 @@\n a\n b\n-c\n"},
        {"added to an empty text", "", "x\n", head + "@@ -0,0 +1,1 @@\n+x\n"},
        {"everything removed", "x\ny\n", "", head + "@@ -1,2 +0,0 @@\n-x\n-y\n"},
        {"added far from the start: the empty side gives the line before", numbered_lines(8), numbered_lines(8) + "9\n",
         head + "@@ -6,3 +6,4 @@\n 6\n 7\n 8\n+9\n"},
        {"two changes in one text", "a\nb\nc\nd\n", "a\nx\nc\ny\n", head + "@@ -1,4 +1,4 @@\n a\n-b\n+x\n c\n-d\n+y\n"},
        {"CRLF against LF: the ends are shown", "a\r\nb\r\n", "a\nb\r\n",
         head + "@@ -1,2 +1,2 @@\n-a\\r\\n\n+a\\n\n b\n"},
        {"a line that differs in more than its end shows no ends", "a\r\n", "b\n", head + "@@ -1,1 +1,1 @@\n-a\n+b\n"},
        {"the ends show wherever the other side has the line", "x\nkept\r\n", "kept\n",
         head + "@@ -1,2 +1,1 @@\n-x\n-kept\\r\\n\n+kept\\n\n"},
        {"a missing final line end", "a\nb\n", "a\nb",
         head + "@@ -1,2 +1,2 @@\n a\n-b\\n\n+b\n\\ No newline at end of file\n"},
        {"both without a final line end", "a\nold", "a\nnew",
         head + "@@ -1,2 +1,2 @@\n a\n-old\n\\ No newline at end of file\n+new\n\\ No newline at end of file\n"},
        {"a common last line without a line end", "x\nend", "y\nend",
         head + "@@ -1,2 +1,2 @@\n-x\n+y\n end\n\\ No newline at end of file\n"},
        {"changes six equal lines apart share a hunk", numbered_lines(30, {{10, "a"}, {17, "b"}}), numbered_lines(30),
         head + "@@ -7,14 +7,14 @@\n 7\n 8\n 9\n-a\n+10\n 11\n 12\n 13\n 14\n 15\n 16\n-b\n+17\n 18\n 19\n 20\n"},
        {"changes seven equal lines apart get a hunk each", numbered_lines(30, {{10, "a"}, {18, "b"}}),
         numbered_lines(30),
         head + "@@ -7,7 +7,7 @@\n 7\n 8\n 9\n-a\n+10\n 11\n 12\n 13\n@@ -15,7 +15,7 @@\n 15\n 16\n 17\n-b\n+18\n 19\n "
                "20\n 21\n"},
        {"distant hunks in a large text", numbered_lines(20000, {{10, "ten"}}),
         numbered_lines(20000, {{19990, "late"}}),
         head + "@@ -7,7 +7,7 @@\n 7\n 8\n 9\n-ten\n+10\n 11\n 12\n 13\n@@ -19987,7 +19987,7 @@\n 19987\n 19988\n "
                "19989\n-19990\n+late\n 19991\n 19992\n 19993\n"},
    };
    for (const DiffRow& row : rows) EXPECT_EQ(unified_diff(row.expected, row.actual), row.diff) << row.why;
}

// Both sides back from a diff whose one hunk spans the whole of both texts.
struct Sides {
    std::string expected;
    std::string actual;
    int edits = 0;
};

// Expects two head lines and one hunk head, then lines that start with a space, "-" or "+". It has
// no handling for the "No newline" marker, so both texts must end in a line feed.
Sides sides_of(const std::string& diff) {
    Sides sides;
    std::istringstream in(diff);
    std::string line;
    std::getline(in, line);  // ---
    std::getline(in, line);  // +++
    std::getline(in, line);  // @@
    while (std::getline(in, line)) {
        std::string text = line.substr(1) + "\n";
        // A context line belongs to both sides, so it passes this test and the next one; a removed
        // or added line passes just one of them.
        if (line[0] != '+') sides.expected += text;
        if (line[0] != '-') sides.actual += text;
        if (line[0] != ' ') ++sides.edits;
    }
    return sides;
}

// The fewest removed plus added lines that turn `a` into `b`, through the longest common subsequence.
int fewest_edits(const std::string& a, const std::string& b) {
    // common[i][j] is the length of the longest common subsequence of a from i on and b from j on.
    // The extra row and column of zeros stand for the empty ends, and filling from the back means
    // that the entries needed are ready.
    std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (std::size_t i = a.size(); i-- > 0;)
        for (std::size_t j = b.size(); j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    // Each common letter saves one removal and one addition. For "abcabba" and "cbabac" the
    // longest common subsequence has 4 letters, so 7 + 6 - 2 * 4 = 5 edits remain.
    return static_cast<int>(a.size() + b.size()) - 2 * common[0][0];
}

// Turns each letter into a line, so that edits counted on letters can be compared with edits
// counted on lines.
std::string one_letter_lines(const std::string& letters) {
    std::string text;
    for (char letter : letters) text += std::string(1, letter) + "\n";
    return text;
}

TEST(UnifiedDiff, IsAShortestScriptThatRebuildsBothTexts) {
    const std::pair<std::string, std::string> rows[] = {
        {"abcabba", "cbabac"},  {"abab", "baba"},         {"aaa", "aaaa"}, {"abc", "xyz"},
        {"abcdefg", "gfedcba"}, {"aabbaabb", "abababab"}, {"x", "axa"},    {"abcd", "acbd"},
    };
    for (const auto& [from, to] : rows) {
        SCOPED_TRACE(from + " to " + to);
        // Short texts: the three lines of context reach across the whole of both.
        std::string diff = unified_diff(one_letter_lines(from), one_letter_lines(to));
        // One hunk head holds four "@" and the texts hold none, so this proves there is a single
        // hunk, which sides_of relies on.
        ASSERT_EQ(std::count(diff.begin(), diff.end(), '@'), 4) << diff;
        Sides sides = sides_of(diff);
        EXPECT_EQ(sides.expected, one_letter_lines(from)) << diff;
        EXPECT_EQ(sides.actual, one_letter_lines(to)) << diff;
        EXPECT_EQ(sides.edits, fewest_edits(from, to)) << diff;
    }
}

// Only the last line is common to both sides, so the 3000 removals must all come before the 3000
// additions instead of being interleaved. The shared line then ends the single hunk, making 3001
// lines on each side.
TEST(UnifiedDiff, UnrelatedLargeTextsAreShownAsRemovedThenAdded) {
    std::string expected;
    std::string actual;
    for (int i = 0; i < 3000; ++i) {
        expected += "old " + std::to_string(i) + "\n";
        actual += "new " + std::to_string(i) + "\n";
    }
    const std::string diff = unified_diff(expected + "same\n", actual + "same\n");
    const std::string hunk_head = head + "@@ -1,3001 +1,3001 @@\n";
    // Must hold before the rest is looked at, because the last check cuts the diff at this length,
    // and substr throws if the diff is shorter.
    ASSERT_EQ(diff.substr(0, hunk_head.size()), hunk_head);
    std::string body;
    for (int i = 0; i < 3000; ++i) body += "-old " + std::to_string(i) + "\n";
    for (int i = 0; i < 3000; ++i) body += "+new " + std::to_string(i) + "\n";
    EXPECT_EQ(diff.substr(hunk_head.size()), body + " same\n");
}

}  // namespace
