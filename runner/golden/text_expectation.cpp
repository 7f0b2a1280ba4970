/*
 * Compares a tool's text with an expectation line by line and works out both the text to record
 * and the diff to show. compare_text splits both sides into lines, prepares the expected ones,
 * fills a table of alignment costs from the end backwards, then walks it forwards to build its
 * results. Texts without placeholders, or too large for the table, take a cheaper path. The line
 * views point into the caller's texts, which must outlive the comparison. The home path must
 * already have been replaced by with_home_placeholder, since here [HOME] is matched as ordinary
 * text.
 */
#include "runner/golden/text_expectation.hpp"

#include <algorithm>
#include <optional>
#include <regex>
#include <vector>

#include "runner/engine/failure_text.hpp"
#include "runner/engine/positioned_failure.hpp"
#include "runner/golden/tool_run.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/text_diff.hpp"

namespace runner::golden {
namespace {

constexpr std::string_view any_text = "[..]";
constexpr std::string_view any_lines = "...";
// The trailing space is part of the marker: a line starting "[re]" without it is matched as plain
// text.
constexpr std::string_view pattern_start = "[re] ";

// Beyond this many pairs of lines the alignment that keeps placeholders is
// not searched for: the expectation is then matched without it, and a
// mismatch recorded and shown as the actual text whole.
constexpr std::size_t max_alignment_cells = 4'000'000;

// Only ASCII counts, so a byte of a multi-byte UTF-8 character is a path boundary for
// with_home_placeholder.
bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

struct Line {
    std::string_view text;     // with its line end
    std::string_view content;  // without it
    std::string_view end;      // "\n", "\r\n" or nothing
};

// Splits after each line feed, so "a\r\nb" gives content "a" with end "\r\n", then "b" with no
// end. Empty text gives no lines, and a final line feed opens no further one. A carriage return
// not followed by a line feed stays in the content.
std::vector<Line> lines_of(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        std::size_t line_feed = text.find('\n');
        std::size_t length = line_feed == std::string_view::npos ? text.size() : line_feed + 1;
        Line line{text.substr(0, length), text.substr(0, length), {}};
        if (line_feed != std::string_view::npos) {
            std::size_t content_length = line_feed;
            if (content_length > 0 && text[content_length - 1] == '\r') --content_length;
            line.content = text.substr(0, content_length);
            line.end = text.substr(content_length, length - content_length);
        }
        lines.push_back(line);
        text.remove_prefix(length);
    }
    return lines;
}

// `text` matched whole by `pattern`, in which each [..] stands for any text.
bool matches_with_gaps(std::string_view pattern, std::string_view text) {
    std::size_t gap = pattern.find(any_text);
    if (gap == std::string_view::npos) return pattern == text;
    if (!text.starts_with(pattern.substr(0, gap))) return false;
    // What the first piece matched is used up, so "ab[..]b" does not match "ab": nothing is left
    // for the last "b".
    text.remove_prefix(gap);
    pattern.remove_prefix(gap + any_text.size());
    // Each piece between two gaps is taken at its first place: a later place
    // leaves less for the pieces after it. The last piece must end the text.
    while (true) {
        gap = pattern.find(any_text);
        if (gap == std::string_view::npos) return text.size() >= pattern.size() && text.ends_with(pattern);
        std::size_t at = text.find(pattern.substr(0, gap));
        if (at == std::string_view::npos) return false;
        text.remove_prefix(at + gap);
        pattern.remove_prefix(gap + any_text.size());
    }
}

// One line of an expectation, ready to be matched.
struct ExpectedLine {
    Line line;
    bool any_lines = false;
    std::optional<std::regex> pattern;
    // Kept apart from an empty `pattern`, which would have the line compared as plain text.
    bool invalid_pattern = false;

    // Line ends are compared before any pattern, so even "[..]" at the end of a file without a
    // final line break fails against a line that has one. Callers must test `any_lines` first, as
    // here "..." would only match itself.
    bool matches(const Line& actual) const {
        if (line.end != actual.end) return false;
        if (invalid_pattern) return false;
        if (pattern) return std::regex_match(actual.content.begin(), actual.content.end(), *pattern);
        return matches_with_gaps(line.content, actual.content);
    }
};

std::vector<ExpectedLine> expected_lines(std::string_view expected) {
    std::vector<ExpectedLine> lines;
    for (const Line& line : lines_of(expected)) {
        ExpectedLine expected_line{line};
        // The line end is left out of this test, so "..." works with either kind of line end, or
        // none.
        expected_line.any_lines = line.content == any_lines;
        if (line.content.starts_with(pattern_start)) {
            try {
                // Compiled once here, because the alignment may try the same line against every
                // actual line.
                expected_line.pattern.emplace(std::string(line.content.substr(pattern_start.size())));
            } catch (const std::regex_error&) {
                // A pattern that does not compile matches no line, and the diff shows it.
                expected_line.invalid_pattern = true;
            }
        }
        lines.push_back(std::move(expected_line));
    }
    return lines;
}

bool has_placeholders(std::string_view expected) {
    if (expected.find(any_text) != std::string_view::npos) return true;
    for (const Line& line : lines_of(expected))
        if (line.content == any_lines || line.content.starts_with(pattern_start)) return true;
    return false;
}

// Matches lines as a wildcard matches characters, "..." the wildcard: each
// run of lines between two "..." is taken at its first place.
bool matches_without_alignment(const std::vector<ExpectedLine>& expected, const std::vector<Line>& actual) {
    std::size_t e = 0, a = 0;
    std::optional<std::size_t> resume_e, resume_a;
    while (a < actual.size()) {
        if (e < expected.size() && expected[e].any_lines) {
            // Remembers the line after "..." and where its run began. A new "..." replaces the
            // older one, which never needs to be revisited.
            resume_e = ++e;
            resume_a = a;
        } else if (e < expected.size() && expected[e].matches(actual[a])) {
            ++e;
            ++a;
        } else if (resume_e) {
            // The latest "..." takes in one more line and matching restarts behind it. For "...",
            // "b", "c" against "b", "b", "c", the "c" fails on the second "b", so the retry starts
            // there and succeeds.
            e = *resume_e;
            a = ++*resume_a;
        } else {
            return false;
        }
    }
    while (e < expected.size() && expected[e].any_lines) ++e;
    return e == expected.size();
}

std::uint64_t first_plain_difference(const std::vector<Line>& expected, const std::vector<Line>& actual) {
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at].text == actual[at].text) ++at;
    return std::min<std::uint64_t>(at + 1, std::max<std::size_t>(expected.size(), 1));
}

std::string difference_shown(std::string_view from, std::string_view to) {
    std::string diff = unified_diff(from, to);
    if (diff.ends_with('\n')) diff.pop_back();
    return shown_lines(diff, max_diff_lines);
}

}  // namespace

std::string with_home_placeholder(std::string_view actual, std::string_view home) {
    if (home.empty()) return std::string(actual);
    std::string result;
    std::size_t from = 0;
    // The search moves on by one character, not by the whole match, so that a rejected place
    // cannot hide one overlapping it. The test against `from` then skips places inside text
    // already replaced. With the home "/tmp/h", "/tmp/h/x" becomes "[HOME]/x" while "/tmp/h2"
    // stays.
    for (std::size_t at = actual.find(home); at != std::string_view::npos; at = actual.find(home, at + 1)) {
        const std::size_t after = at + home.size();
        const bool starts_at_boundary = at == 0 || !is_name_character(actual[at - 1]);
        const bool ends_at_boundary = after == actual.size() || !is_name_character(actual[after]);
        if (at < from || !starts_at_boundary || !ends_at_boundary) continue;
        result.append(actual.substr(from, at - from));
        result += "[HOME]";
        from = after;
    }
    result.append(actual.substr(from));
    return result;
}

TextComparison compare_text(std::string_view expected, std::string_view actual) {
    TextComparison comparison;
    // Must come first: an expectation equal to the text byte for byte matches even where its
    // pattern would not match its own spelling.
    if (expected == actual) {
        comparison.matches = true;
        comparison.updated = std::string(expected);
        return comparison;
    }
    const std::vector<Line> actual_lines = lines_of(actual);
    const std::vector<ExpectedLine> wanted = expected_lines(expected);
    // The extra row and column stand for the end of each text, so empty texts need no special
    // case.
    const std::size_t rows = wanted.size() + 1;
    const std::size_t columns = actual_lines.size() + 1;
    if (!has_placeholders(expected) || rows * columns > max_alignment_cells) {
        comparison.matches = has_placeholders(expected) && matches_without_alignment(wanted, actual_lines);
        comparison.updated = comparison.matches ? std::string(expected) : std::string(actual);
        if (!comparison.matches) {
            comparison.difference = difference_shown(expected, actual);
            comparison.first_differing_line = first_plain_difference(lines_of(expected), actual_lines);
        }
        return comparison;
    }

    // cost[i][j]: the fewest lines written or dropped to align the
    // expectation from line i with the actual text from line j.
    std::vector<std::uint32_t> cost(rows * columns, 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return cost[i * columns + j]; };
    // Backwards, because each cell reads only the cells below it and to its right. The last one,
    // both texts at their end, keeps its cost of 0.
    for (std::size_t i = rows; i-- > 0;) {
        for (std::size_t j = columns; j-- > 0;) {
            if (i + 1 == rows && j + 1 == columns) continue;
            std::uint32_t best = UINT32_MAX;
            if (i + 1 < rows) {
                const ExpectedLine& line = wanted[i];
                if (line.any_lines) {
                    // Ending "..." and letting it take one more line are both free, so a cost of 0
                    // at the start means a full match.
                    best = std::min(best, at(i + 1, j));
                    if (j + 1 < columns) best = std::min(best, at(i, j + 1));
                } else {
                    // A line that no longer matches is best taken as replaced
                    // by the one it stands against: one change, not two.
                    if (j + 1 < columns)
                        best = std::min(best, at(i + 1, j + 1) + (line.matches(actual_lines[j]) ? 0 : 1));
                    best = std::min(best, at(i + 1, j) + 1);
                }
            }
            if (j + 1 < columns) best = std::min(best, at(i, j + 1) + 1);
            at(i, j) = best;
        }
    }
    comparison.matches = at(0, 0) == 0;
    if (comparison.matches) {
        comparison.updated = std::string(expected);
        return comparison;
    }

    // The expectation with each line that matched replaced by what it matched,
    // so that the diff shows only the lines that disagree.
    std::string resolved;
    // Follows a cheapest path. For "a", "...", "z" against "a", "b", "y" the cost is 1: `updated`
    // becomes "a", "...", "y" and `resolved` "a", "b", "z", so the diff shows only "z" against
    // "y", and the first differing line is 3.
    std::size_t i = 0, j = 0;
    auto differs_here = [&] {
        if (comparison.first_differing_line == 0)
            comparison.first_differing_line = std::min<std::uint64_t>(i + 1, std::max<std::size_t>(rows - 1, 1));
    };
    // Among equally good ways, "..." ends as early as it can, so that the
    // lines that replace a line no longer matched are not taken into it.
    while (i + 1 < rows || j + 1 < columns) {
        const std::uint32_t here = at(i, j);
        const ExpectedLine* line = i + 1 < rows ? &wanted[i] : nullptr;
        const bool more_actual = j + 1 < columns;
        if (line && line->any_lines) {
            if (at(i + 1, j) == here) {
                comparison.updated += line->line.text;
                ++i;
            } else if (more_actual && at(i, j + 1) == here) {
                // Goes into `resolved` only, since "..." itself is kept in `updated` once, when it
                // ends.
                resolved += actual_lines[j].text;
                ++j;
            } else {
                differs_here();
                comparison.updated += actual_lines[j].text;
                ++j;
            }
            continue;
        }
        const bool matched = line && more_actual && line->matches(actual_lines[j]);
        if (matched && at(i + 1, j + 1) == here) {
            comparison.updated += line->line.text;
            resolved += actual_lines[j].text;
            ++i;
            ++j;
            continue;
        }
        differs_here();
        // A replaced line: the actual one is recorded, while the expected one stays in `resolved`
        // so that the diff shows both.
        if (line && more_actual && !matched && at(i + 1, j + 1) + 1 == here) {
            comparison.updated += actual_lines[j].text;
            resolved += line->line.text;
            ++i;
            ++j;
        } else if (line && at(i + 1, j) + 1 == here) {
            // A dropped line shows as removed in the diff and is not recorded.
            resolved += line->line.text;
            ++i;
        } else {
            // An added line is recorded but left out of `resolved`, which makes the diff show it
            // as new.
            comparison.updated += actual_lines[j].text;
            ++j;
        }
    }
    comparison.difference = difference_shown(resolved, actual);
    return comparison;
}

std::string shown_lines(std::string_view text, std::size_t max_lines) {
    static constexpr std::string_view hex = "0123456789abcdef";
    std::string shown;
    std::size_t lines = 0;
    std::size_t at = 0;
    for (; at < text.size() && lines < max_lines; ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '\n') {
            ++lines;
            // Leaves `at` on the line feed that reached the limit, so what follows it is exactly
            // what was left out.
            if (lines == max_lines) break;
            shown += '\n';
        } else if (byte == '\r') {
            shown += "\\r";
        } else if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 0xF];
        } else {
            // Tabs and bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable.
            shown += static_cast<char>(byte);
        }
    }
    if (at < text.size()) {
        const std::string_view rest = text.substr(at + 1);
        if (rest.empty()) shown += '\n';
        // One is added for a last line without a line feed: "a\nb\nc\nd" cut to two lines reports
        // 2 more. difference_shown removes the final line feed beforehand.
        const std::size_t left_out =
            static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n')) + (rest.empty() ? 0 : 1);
        if (left_out > 0)
            shown += "\n(" + std::to_string(left_out) + (left_out == 1 ? " more line" : " more lines") + " not shown)";
    }
    return shown;
}

void fail_at(std::string message, const FilePosition& position, SourceLocation raised_by) {
    // The place in the expectation file is passed as the failure's location text, and the C++
    // check's own place separately.
    engine::raise_failure_at(
        std::move(message),
        engine::location_text(one_line_form(normalized_path_text(position.file)), position.line, position.column),
        raised_by);
}

}  // namespace runner::golden
