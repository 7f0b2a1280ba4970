/*
 * Compares a text with a stored file byte for byte, or stores it as the new expectation when the
 * environment asks for that.
 */
#include "tests/runner/support/expected_file.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace runner::test_support {

void expect_equals_file(const std::string& actual, const std::string& path) {
    const char* update = std::getenv("UPDATE_EXPECTED");
    // Only the exact value 1 counts; the comparison is then skipped.
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    // ASSERT_TRUE returns from this function only, so the calling test goes on.
    ASSERT_TRUE(file.good()) << "missing expected file " << path << " (run with UPDATE_EXPECTED=1 to create it)";
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(actual, expected.str()) << "differs from " << path << " (UPDATE_EXPECTED=1 rewrites it)";
}

}  // namespace runner::test_support
