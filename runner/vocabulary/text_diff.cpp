/*
 * Turns two texts into a unified diff in two stages that meet in a list of Op steps. The first
 * stage cuts both texts into lines, gives equal lines equal numbers, trims the common start and
 * end, and searches the rest for a shortest script. The second stage replays that script with
 * running line positions, groups nearby changes into hunks and prints them. Lines are handled
 * throughout as views into the caller's texts, so both texts must stay alive and unchanged until
 * the diff is returned.
 */
#include "runner/vocabulary/text_diff.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace runner {
namespace {

// Beyond this many removed plus added lines the search for a shortest edit
// script gives up, which bounds its time and memory on unrelated texts.
constexpr std::ptrdiff_t max_edits = 1000;
// Also sets the merge distance: changes with up to twice this many equal lines between them share
// a hunk.
constexpr std::size_t context_lines = 3;

// Each piece keeps its "\n", so "a\nb" gives "a\n" and "b", and lines that differ only in their
// ends compare as different. An empty text gives no lines.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

// The size of the result (0, 1 or 2) also serves as a bit number in ends_by_content. A "\r"
// without a "\n" after it counts as content.
std::string_view line_end(std::string_view line) {
    if (line.ends_with("\r\n")) return line.substr(line.size() - 2);
    if (line.ends_with('\n')) return line.substr(line.size() - 1);
    return line.substr(line.size());
}

std::string_view without_end(std::string_view line) { return line.substr(0, line.size() - line_end(line).size()); }

// Equal uses up a line of both sides, Remove one of expected, Add one of actual.
enum class Op : std::uint8_t { Equal, Remove, Add };

// Numbers the lines so that equal lines have equal numbers.
struct NumberedLines {
    std::vector<int> expected;
    std::vector<int> actual;
};

NumberedLines number_lines(const std::vector<std::string_view>& expected, const std::vector<std::string_view>& actual) {
    std::unordered_map<std::string_view, int> numbers;
    NumberedLines numbered;
    auto number = [&](std::string_view line) {
        // The size is read before the insertion, so a new line gets the count of distinct lines
        // seen so far, while a known line keeps its number. Both sides must go through this one
        // map for their numbers to be comparable.
        auto [at, added] = numbers.try_emplace(line, static_cast<int>(numbers.size()));
        return at->second;
    };
    for (std::string_view line : expected) numbered.expected.push_back(number(line));
    for (std::string_view line : actual) numbered.actual.push_back(number(line));
    return numbered;
}

// A shortest edit script from a to b (Myers' greedy algorithm), or nothing
// when it needs more than max_edits steps.
std::optional<std::vector<Op>> shortest_script(const int* a, std::ptrdiff_t n, const int* b, std::ptrdiff_t m) {
    const std::ptrdiff_t limit = std::min(n + m, max_edits);
    // Diagonal k = x - y is stored at offset + k. Reading the neighbours k - 1 and k + 1 reaches
    // from -limit - 1 to limit + 1, hence 2 * limit + 3 entries.
    const std::ptrdiff_t offset = limit + 1;
    std::vector<std::ptrdiff_t> v(static_cast<std::size_t>(2 * limit + 3), 0);
    // The furthest x on each diagonal after each step, for the way back.
    std::vector<std::vector<std::ptrdiff_t>> trace;
    for (std::ptrdiff_t d = 0; d <= limit; ++d) {
        for (std::ptrdiff_t k = -d; k <= d; k += 2) {
            // Moving down from k + 1 keeps x and adds a line of b; moving right from k - 1 removes
            // a line of a. Neighbours have the other parity, so they still hold the previous
            // step's values. At d = 0 the zero in v[offset + 1] starts the search at (0, 0).
            std::ptrdiff_t x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                              : v[offset + k - 1] + 1;
            std::ptrdiff_t y = x - k;
            while (x < n && y < m && a[x] == b[y]) ++x, ++y;
            v[offset + k] = x;
            if (x >= n && y >= m) {
                trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
                // Walk back from (n, m) to (0, 0).
                std::vector<Op> script;
                std::ptrdiff_t cx = n;
                std::ptrdiff_t cy = m;
                for (std::ptrdiff_t step = d; step > 0; --step) {
                    const std::vector<std::ptrdiff_t>& before = trace[static_cast<std::size_t>(step - 1)];
                    auto at = [&](std::ptrdiff_t diagonal) {
                        return before[static_cast<std::size_t>(diagonal + step - 1)];
                    };
                    std::ptrdiff_t ck = cx - cy;
                    // This must make the same choice as the forward search, ties included, or the
                    // walk would leave the path that was found.
                    bool down = ck == -step || (ck != step && at(ck - 1) < at(ck + 1));
                    std::ptrdiff_t pk = down ? ck + 1 : ck - 1;
                    std::ptrdiff_t px = at(pk);
                    std::ptrdiff_t py = px - pk;
                    // Undoes the equal lines that followed the edit, stopping at the point where
                    // the edit itself ended.
                    while (cx > (down ? px : px + 1) && cy > (down ? py + 1 : py)) {
                        script.push_back(Op::Equal);
                        --cx, --cy;
                    }
                    script.push_back(down ? Op::Add : Op::Remove);
                    cx = px;
                    cy = py;
                }
                // What remains is step 0, the equal lines matched before the first edit.
                while (cx > 0 && cy > 0) {
                    script.push_back(Op::Equal);
                    --cx, --cy;
                }
                std::reverse(script.begin(), script.end());
                return script;
            }
        }
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
    }
    // Reached only when n + m exceeds max_edits, since removing all of a and adding all of b takes
    // n + m edits.
    return std::nullopt;
}

std::vector<Op> edit_script(const NumberedLines& lines) {
    const std::vector<int>& a = lines.expected;
    const std::vector<int>& b = lines.actual;
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    std::size_t suffix = 0;
    // Leaving the prefix out of both bounds keeps a line from being counted twice. With one "x"
    // against two, the prefix takes the first and the suffix stays 0, leaving one Add.
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const auto n = static_cast<std::ptrdiff_t>(a.size() - prefix - suffix);
    const auto m = static_cast<std::ptrdiff_t>(b.size() - prefix - suffix);

    std::vector<Op> script(prefix, Op::Equal);
    if (auto middle = shortest_script(a.data() + prefix, n, b.data() + prefix, m)) {
        script.insert(script.end(), middle->begin(), middle->end());
    } else {
        script.insert(script.end(), static_cast<std::size_t>(n), Op::Remove);
        script.insert(script.end(), static_cast<std::size_t>(m), Op::Add);
    }
    script.insert(script.end(), suffix, Op::Equal);
    return script;
}

void append_number(std::string& out, std::size_t number) {
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, end);
}

// `first` counts from 0. Position 2 with 4 lines prints "3,4"; with no lines, the unshifted
// position is already the number of the line before.
void append_range(std::string& out, std::size_t first, std::size_t count) {
    append_number(out, count == 0 ? first : first + 1);
    out += ',';
    append_number(out, count);
}

void append_escaped_end(std::string& out, std::string_view end) {
    for (char c : end) out += c == '\r' ? "\\r" : "\\n";
}

void append_line(std::string& out, char sign, std::string_view line, bool show_end) {
    out += sign;
    out += without_end(line);
    if (show_end) append_escaped_end(out, line_end(line));
    out += '\n';
    if (line_end(line).empty()) out += "\\ No newline at end of file\n";
}

// The line ends met among `lines` for each content: bit 0 none, bit 1 "\n", bit 2 "\r\n".
std::unordered_map<std::string_view, unsigned> ends_by_content(const std::vector<std::string_view>& lines) {
    std::unordered_map<std::string_view, unsigned> ends;
    // A content met with both "\n" and "\r\n" collects 2 | 4 = 6.
    for (std::string_view line : lines) ends[without_end(line)] |= 1u << line_end(line).size();
    return ends;
}

// One change: the removed lines, then the added ones. A line whose content
// the other side of the change has with another line end shows its end.
void append_change(std::string& out, const std::vector<std::string_view>& removed,
                   const std::vector<std::string_view>& added) {
    const auto removed_ends = ends_by_content(removed);
    const auto added_ends = ends_by_content(added);
    auto shows_end = [](std::string_view line, const std::unordered_map<std::string_view, unsigned>& other) {
        auto found = other.find(without_end(line));
        // Masks out the line's own end, so only a different one counts. For "a\r\n" against "a\n",
        // 2 & ~4 is nonzero and the end is shown.
        return found != other.end() && (found->second & ~(1u << line_end(line).size())) != 0;
    };
    for (std::string_view line : removed) append_line(out, '-', line, shows_end(line, added_ends));
    for (std::string_view line : added) append_line(out, '+', line, shows_end(line, removed_ends));
}

}  // namespace

std::string unified_diff(std::string_view expected, std::string_view actual) {
    if (expected == actual) return {};
    const std::vector<std::string_view> old_lines = split_lines(expected);
    const std::vector<std::string_view> new_lines = split_lines(actual);
    const std::vector<Op> script = edit_script(number_lines(old_lines, new_lines));

    std::string out = "--- expected\n+++ actual\n";
    // Line positions before each step of the script.
    std::vector<std::size_t> old_at(script.size() + 1, 0);
    std::vector<std::size_t> new_at(script.size() + 1, 0);
    // For Equal, Remove, Add, old_at becomes 0, 1, 2, 2 and new_at 0, 1, 1, 2. The extra last
    // entry lets a hunk end at script.size().
    for (std::size_t i = 0; i < script.size(); ++i) {
        old_at[i + 1] = old_at[i] + (script[i] != Op::Add ? 1 : 0);
        new_at[i + 1] = new_at[i] + (script[i] != Op::Remove ? 1 : 0);
    }

    std::size_t i = 0;
    while (i < script.size()) {
        while (i < script.size() && script[i] == Op::Equal) ++i;
        if (i == script.size()) break;
        // A hunk: from the context before this change to the context after
        // the last change whose gap to the next is short enough to merge.
        std::size_t begin = i >= context_lines ? i - context_lines : 0;
        std::size_t end = i;
        for (;;) {
            while (end < script.size() && script[end] != Op::Equal) ++end;
            std::size_t equal_end = end;
            while (equal_end < script.size() && script[equal_end] == Op::Equal) ++equal_end;
            // Six equal lines between changes are all context and merge; seven leave one unshown
            // and start a new hunk. An equal run that ends the script has no change to merge with.
            if (equal_end < script.size() && equal_end - end <= 2 * context_lines) {
                end = equal_end;
                continue;
            }
            end = std::min(end + context_lines, equal_end);
            break;
        }
        out += "@@ -";
        append_range(out, old_at[begin], old_at[end] - old_at[begin]);
        out += " +";
        append_range(out, new_at[begin], new_at[end] - new_at[begin]);
        out += " @@\n";
        for (std::size_t at = begin; at < end;) {
            if (script[at] == Op::Equal) {
                append_line(out, ' ', old_lines[old_at[at]], false);
                ++at;
                continue;
            }
            // Gathers the whole run first, because the script may interleave removals and
            // additions, and the line ends can only be compared once both sides are known.
            std::vector<std::string_view> removed;
            std::vector<std::string_view> added;
            for (; at < end && script[at] != Op::Equal; ++at) {
                if (script[at] == Op::Remove)
                    removed.push_back(old_lines[old_at[at]]);
                else
                    added.push_back(new_lines[new_at[at]]);
            }
            append_change(out, removed, added);
        }
        i = end;
    }
    return out;
}

}  // namespace runner
