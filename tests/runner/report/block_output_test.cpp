// A listing's output: gathered and passed on in blocks, all of it by finish.

#include "runner/report/block_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runner/report/fake_output.hpp"

namespace runner::report {
namespace {

using testing::FakeOutput;

// Records each write it is given, so that a test sees how the bytes were cut.
class RecordingOutput final : public ReportOutput {
public:
    // Copies the bytes, because the view may point into a buffer the caller reuses after the
    // write.
    IoStatus write(std::string_view bytes) override {
        writes.emplace_back(bytes);
        return {};
    }
    IoStatus flush() override {
        ++flushes;
        return {};
    }

    std::vector<std::string> writes;
    int flushes = 0;
};

std::string line_number(int i) { return "case_" + std::to_string(i) + ": test\n"; }

TEST(BlockOutput, PassesEverythingOnInFewLargeWrites) {
    RecordingOutput inner;
    std::string expected;
    {
        // The inner scope ends the output's life before the counts are checked, so a second flush
        // from its destructor after finish would show up as well.
        BlockOutput output(inner);
        for (int i = 0; i < 20'000; ++i) {
            ASSERT_TRUE(output.write(line_number(i)));
            // Flushing after each line must not reach the inner output, or the gathering would be
            // lost; the zero flush count below checks this.
            ASSERT_TRUE(output.flush());
            expected += line_number(i);
        }
        EXPECT_EQ(inner.flushes, 0);
        ASSERT_TRUE(output.finish());
    }
    std::string passed_on;
    for (const std::string& write : inner.writes) passed_on += write;
    EXPECT_EQ(passed_on, expected);
    EXPECT_GT(expected.size(), 4 * 64 * 1024U);
    // The lines come to 328,890 bytes, which is 5 full blocks of 65,536 and a remainder, so at
    // most 6 writes are allowed.
    EXPECT_LE(inner.writes.size(), expected.size() / (64 * 1024) + 1);
    EXPECT_EQ(inner.flushes, 1);
}

// Nothing calls finish here: the bytes stay held back until the closing brace, where the
// destructor writes and flushes them.
TEST(BlockOutput, WhatIsLeftGoesOutWhenTheOutputEnds) {
    RecordingOutput inner;
    {
        BlockOutput output(inner);
        ASSERT_TRUE(output.write("one line\n"));
        EXPECT_TRUE(inner.writes.empty());
    }
    EXPECT_EQ(inner.writes, std::vector<std::string>{"one line\n"});
    EXPECT_EQ(inner.flushes, 1);
}

TEST(BlockOutput, AFailedWriteIsReported) {
    FakeOutput inner;
    inner.fail_on(FakeOutput::Operation::Write, 1);
    BlockOutput output(inner);
    // This write succeeds although the inner output is set to fail, since the bytes are only
    // gathered; the error first appears in finish.
    ASSERT_TRUE(output.write("listed\n"));
    IoStatus finished = output.finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().kind, platform::IoErrorKind::BrokenPipe);

    FakeOutput failing_flush;
    failing_flush.fail_on(FakeOutput::Operation::Flush, 1);
    BlockOutput flushed(failing_flush);
    ASSERT_TRUE(flushed.write("listed\n"));
    EXPECT_FALSE(flushed.finish());
}

}  // namespace
}  // namespace runner::report
