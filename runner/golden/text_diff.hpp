#pragma once

#include <string>
#include <string_view>

namespace runner::golden {

// A unified diff from `expected` to `actual` ("--- expected", "+++ actual",
// hunks with "@@ -l,n +l,n @@" line numbers and three lines of context).
// Where a removed and an added line differ only in their line ends, both show
// their ends as escapes ("-a\r\n", "+a\n"), and a last line without a line
// end is followed by "\ No newline at end of file".
std::string unified_diff(std::string_view expected, std::string_view actual);

}  // namespace runner::golden
