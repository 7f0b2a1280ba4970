#pragma once

#include <string>
#include <string_view>

namespace runner {

// A unified diff from `expected` to `actual`, or an empty text when they are
// equal. A line is everything up to and with its "\n"; a "\r" before it
// belongs to the line end. The diff is
//
//     --- expected
//     +++ actual
//     @@ -3,4 +3,5 @@
//      a context line
//     -a removed line
//     +an added line
//
// with hunks of three lines of context, merged where their context would
// meet. "@@ -l,n +l,n @@" gives each side's first line (counted from 1) and
// its number of lines; a side without lines gives the line before (0 at the
// start). Each line is shown without its line end, then a "\n". Where a
// removed and an added line of one change differ only in their line ends,
// both show their ends as escapes ("-a\r\n", "+a\n", "+a" for none). A last
// line without a line end is followed by the line "\ No newline at end of
// file". Beyond a thousand differing lines the diff stops looking for a
// shortest script: the lines between the common start and end are shown as
// removed, then added.
std::string unified_diff(std::string_view expected, std::string_view actual);

}  // namespace runner
