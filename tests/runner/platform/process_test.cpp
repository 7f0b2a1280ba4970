#include "runner/platform/process.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

namespace {

using runner::Bytes;
using runner::platform::Child;
using runner::platform::ChildOutput;
using runner::platform::Command;

// More than a pipe holds (64 KiB on Linux), so that a writer blocks until it is read.
constexpr std::size_t beyond_a_pipe = 1024 * 1024;

ChildOutput outputs_of(const std::string& script) {
    auto spawned = Child::spawn(Command{.program = "bash", .arguments = {"-c", script}, .environment = {}});
    if (!spawned) throw std::runtime_error("cannot start bash: " + debug_text(spawned.error()));
    Child child = std::move(spawned).value();
    child.close_stdin();
    ChildOutput output = child.read_outputs();
    auto status = child.wait();
    if (!status || status.value().code != 0) throw std::runtime_error("bash did not end well: " + script);
    return output;
}

// `count` bytes of `letter`, written by the shell to the descriptor `to`.
std::string letters(std::size_t count, char letter, int to) {
    return "head -c " + std::to_string(count) + " /dev/zero | tr '\\0' " + letter + " >&" + std::to_string(to);
}

struct DrainRow {
    const char* why;
    std::string script;
    std::size_t stdout_count;  // of 'o'
    std::size_t stderr_count;  // of 'e'
};

void PrintTo(const DrainRow& row, std::ostream* out) { *out << row.why; }

class ReadOutputs : public ::testing::TestWithParam<DrainRow> {};

TEST_P(ReadOutputs, CollectsEachStreamWholeAndApart) {
    const DrainRow& row = GetParam();
    ChildOutput output = outputs_of(row.script);
    ASSERT_TRUE(output.stdout_bytes) << debug_text(output.stdout_bytes.error());
    ASSERT_TRUE(output.stderr_bytes) << debug_text(output.stderr_bytes.error());
    EXPECT_EQ(output.stdout_bytes.value(), Bytes(row.stdout_count, 'o'));
    EXPECT_EQ(output.stderr_bytes.value(), Bytes(row.stderr_count, 'e'));
}

INSTANTIATE_TEST_SUITE_P(
    Child, ReadOutputs,
    ::testing::Values(
        // One pipe fills while the other stays open and silent.
        DrainRow{"StderrOnly", letters(beyond_a_pipe, 'e', 2), 0, beyond_a_pipe},
        DrainRow{"StdoutOnly", letters(beyond_a_pipe, 'o', 1), beyond_a_pipe, 0},
        // One stream ends long before the other does.
        DrainRow{"StdoutClosedFirst", "exec >&-; " + letters(beyond_a_pipe, 'e', 2), 0, beyond_a_pipe},
        DrainRow{"StderrClosedFirst", "exec 2>&-; " + letters(beyond_a_pipe, 'o', 1), beyond_a_pipe, 0},
        // Each turn blocks until the reader takes from the stream it writes to.
        DrainRow{"TakingTurns",
                 "for turn in 1 2 3 4; do " + letters(100000, 'o', 1) + "; " + letters(100000, 'e', 2) + "; done",
                 400000, 400000},
        // The child's own end is not the end of its output: a process it left
        // behind still holds both pipes and writes after the child has exited.
        DrainRow{"WrittenByADescendantThatOutlivesTheChild", "( sleep 0.1; " + letters(3, 'o', 1) + "; " + letters(5, 'e', 2) + " ) &",
                 3, 5},
        DrainRow{"NothingAtAll", "true", 0, 0}),
    [](const ::testing::TestParamInfo<DrainRow>& row) { return std::string(row.param.why); });

TEST(ReadOutputsAgain, GivesEmptyOutputs) {
    auto spawned = Child::spawn(Command{.program = "bash", .arguments = {"-c", "echo out; echo err >&2"}, .environment = {}});
    ASSERT_TRUE(spawned);
    Child child = std::move(spawned).value();
    child.close_stdin();
    ChildOutput first = child.read_outputs();
    ChildOutput second = child.read_outputs();
    ASSERT_TRUE(child.wait());
    ASSERT_TRUE(first.stdout_bytes && first.stderr_bytes);
    EXPECT_EQ(first.stdout_bytes.value(), (Bytes{'o', 'u', 't', '\n'}));
    EXPECT_EQ(first.stderr_bytes.value(), (Bytes{'e', 'r', 'r', '\n'}));
    ASSERT_TRUE(second.stdout_bytes && second.stderr_bytes);
    EXPECT_TRUE(second.stdout_bytes.value().empty());
    EXPECT_TRUE(second.stderr_bytes.value().empty());
}

}  // namespace
