#pragma once

// Expected texts that allow for what varies between runs, how a text that
// does not meet its expectation is shown, and the failure that names the line
// of an expectation file that disagrees.
//
// In an expectation:
//   [HOME]        stands for the case's home path, found in the actual text
//                 only at path boundaries;
//   [..]          within a line matches any text of that line;
//   ...           as a whole line matches any number of lines, none included;
//   [re] PATTERN  as the start of a line matches a line that the ECMAScript
//                 regular expression PATTERN matches whole.
// Everything else matches itself, line ends included.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "runner/vocabulary/source_location.hpp"

namespace runner::golden {

// `actual` with the home path replaced by [HOME] wherever it stands at a path
// boundary: neither after nor before a letter, digit, "_", "-" or ".". An
// empty home replaces nothing.
std::string with_home_placeholder(std::string_view actual, std::string_view home);

// How an actual text stands against an expectation; `actual` is taken as
// with_home_placeholder gave it.
struct TextComparison {
    bool matches = false;
    // The expectation to record: every line of the expectation that still
    // matches kept as it is (its placeholders and patterns with it), the
    // actual lines written only where it no longer matches.
    std::string updated;
    // Empty when it matches, else the unified diff from the expectation to
    // the actual text, lines that a placeholder or pattern matched shown as
    // the text they matched; control bytes are shown as escapes and a diff
    // longer than `max_diff_lines` is cut, saying how many lines were left out.
    std::string difference;
    // The 1-based line of the expectation where they first disagree.
    std::uint64_t first_differing_line = 0;
};

inline constexpr std::size_t max_diff_lines = 80;

TextComparison compare_text(std::string_view expected, std::string_view actual);

// `text` cut to its first `max_lines` lines, followed by a line saying how
// many were left out; control bytes but tab and line feed shown as escapes.
std::string shown_lines(std::string_view text, std::size_t max_lines);

// A place in a file that is not C++ source, such as a line of a case folder's
// expected output.
struct FilePosition {
    std::filesystem::path file;
    std::uint64_t line = 1;
    std::uint64_t column = 1;
};

// Ends the case with `message`, its position `position` rather than the C++
// check's (the path shown with "/" separators).
[[noreturn]] void fail_at(std::string message, const FilePosition& position,
                          SourceLocation raised_by = SourceLocation::current());

}  // namespace runner::golden
