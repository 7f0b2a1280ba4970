# The example suite of docs/golden-testing.md is tests/consumer/sort_golden_suite.cpp
# word for word: the indented block between its two marker comments, indentation
# taken off, equals the file.
file(READ "${PROJECT_FOLDER}/docs/golden-testing.md" page)
file(READ "${PROJECT_FOLDER}/tests/consumer/sort_golden_suite.cpp" suite)
set(begin_marker "<!-- tests/consumer/sort_golden_suite.cpp -->\n")
set(end_marker "<!-- end of tests/consumer/sort_golden_suite.cpp -->")
string(FIND "${page}" "${begin_marker}" begin)
string(FIND "${page}" "${end_marker}" end)
if(begin EQUAL -1 OR end EQUAL -1)
  message(FATAL_ERROR "docs/golden-testing.md lacks the markers around the sort example")
endif()
string(LENGTH "${begin_marker}" marker_length)
math(EXPR begin "${begin} + ${marker_length}")
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${page}" ${begin} ${length} block)
# Every line of the block starts with four spaces, the first one too.
string(REPLACE "\n    " "\n" block "\n${block}")
string(SUBSTRING "${block}" 1 -1 block)
if(NOT block STREQUAL suite)
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/docs_sort_example.cpp" "${block}")
  message(FATAL_ERROR "docs/golden-testing.md's sort example differs from tests/consumer/sort_golden_suite.cpp; "
                      "the page's version is in ${CMAKE_CURRENT_BINARY_DIR}/docs_sort_example.cpp")
endif()
