// Stack sizes at the edge of what a thread can be given.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>

#include "runner/platform/thread.hpp"

namespace runner::platform {
namespace {

constexpr std::size_t largest = std::numeric_limits<std::size_t>::max();

struct StackRow {
    const char* why;
    std::size_t size;
    bool starts;
};

// Sizes the system cannot map are refused as a temporary lack of resources,
// whether they can be rounded to whole pages or not; none of them may wrap
// round to a small stack and start the thread on it.
const StackRow stack_rows[] = {
    {"the largest size", largest, false},
    {"one below the largest", largest - 1, false},
    {"the smallest size that rounds past the end", largest - 4094, false},
    {"the last whole page, which leaves no room for a guard page", largest - 4095, false},
    {"the page before it", largest - 8191, false},
    {"two below the page before it", largest - 8193, false},
    {"half the address range", std::size_t{1} << 63, false},
    {"a size below the system's minimum is raised to it", 1, true},
    {"the smallest documented working size", 16384, true},
};

TEST(ThreadStack, SizesTheSystemCannotMapAreRefusedAsWouldBlock) {
    for (const StackRow& row : stack_rows) {
        SCOPED_TRACE(std::string(row.why) + ": " + std::to_string(row.size));
        std::atomic<bool> ran{false};
        auto started = start_thread("sized", row.size, [&] { ran = true; });
        ASSERT_EQ(started.has_value(), row.starts);
        if (started) {
            started.value().join();
            EXPECT_TRUE(ran);
        } else {
            EXPECT_EQ(started.error().kind, IoErrorKind::WouldBlock) << display_text(started.error());
            EXPECT_FALSE(ran);
        }
    }
}

}  // namespace
}  // namespace runner::platform
