#pragma once

#include <string>

namespace runner::test_support {

// Compares `actual` with the content of the expected file at `path` (a gtest
// failure when they differ). With UPDATE_EXPECTED=1 in the environment the
// file is rewritten instead, so expected files change only on request and the
// change shows up for review in the diff.
void expect_equals_file(const std::string& actual, const std::string& path);

}  // namespace runner::test_support
