/*
 * Checks the path from a build system's environment variables to the settings the engine selects
 * cases by. The text of the two shard variables is first parsed on its own; then the whole
 * environment is read, applied to run options and turned into selection settings. Tests that read
 * the environment first set or unset the variables they depend on.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runner/cli/engine_settings.hpp"
#include "runner/cli/test_protocol.hpp"
#include "tests/runner/support/scoped_environment.hpp"

namespace runner::cli {
namespace {

using test_support::ScopedEnvironment;

// The result has two layers: success or error outside, an optional shard inside. Absent variables
// are a success with an empty optional, not an error.
TEST(ShardFrom, NeitherVariableMeansNoShard) {
    auto shard = shard_from(std::nullopt, std::nullopt);
    ASSERT_TRUE(shard);
    EXPECT_FALSE(shard.value().has_value());
}

TEST(ShardFrom, TakesTheNumbersInTheRunnersNumberSyntax) {
    struct Row {
        std::string total, index;
        std::uint64_t shards, position;
    };
    // A leading plus and a leading zero are accepted. The last row is the largest 64-bit total
    // with its highest index, one less, so parsing through a narrower or signed type would fail
    // here.
    for (const Row& row :
         {Row{"1", "0", 1, 0}, Row{"5", "4", 5, 4}, Row{"+3", "02", 3, 2},
          Row{"18446744073709551615", "18446744073709551614", 18446744073709551615u, 18446744073709551614u}}) {
        auto shard = shard_from(row.total, row.index);
        ASSERT_TRUE(shard) << shard.error();
        ASSERT_TRUE(shard.value().has_value());
        EXPECT_EQ(shard.value()->total, row.shards);
        EXPECT_EQ(shard.value()->index, row.position);
    }
}

TEST(ReadTestProtocol, ReadsEachVariableAndAppliesThemToTheOptions) {
    ScopedEnvironment environment;
    environment.set("TEST_TOTAL_SHARDS", "4");
    environment.set("TEST_SHARD_INDEX", "2");
    environment.set("TEST_SHARD_STATUS_FILE", "status");
    environment.set("XML_OUTPUT_FILE", "out.xml");
    environment.set("TESTBRIDGE_TEST_ONLY", "only");
    environment.set("TEST_PREMATURE_EXIT_FILE", "premature");
    auto protocol = read_test_protocol();
    ASSERT_TRUE(protocol) << protocol.error();
    EXPECT_EQ(protocol.value().shard_status_file, "status");
    EXPECT_EQ(protocol.value().premature_exit_file, "premature");

    RunOptions options;
    // A filter is present beforehand, so the check below shows that the one from the environment
    // is appended and does not replace it.
    options.filters = {"given"};
    apply_test_protocol(protocol.value(), options);
    EXPECT_EQ(options.filters, (std::vector<std::string>{"given", "only"}));
    EXPECT_EQ(options.xml_output_file, "out.xml");
    engine::SelectionSettings settings = selection_settings(options);
    ASSERT_TRUE(settings.shard.has_value());
    EXPECT_EQ(settings.shard->total, 4u);
    EXPECT_EQ(settings.shard->index, 2u);
}

TEST(ReadTestProtocol, WithoutTheVariablesTheOptionsStayAsTheCommandLineMadeThem) {
    ScopedEnvironment environment;
    // A build system that runs this test may have set these variables itself, so each is removed
    // before reading.
    for (const char* name : {"TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX", "TEST_SHARD_STATUS_FILE", "XML_OUTPUT_FILE",
                             "TESTBRIDGE_TEST_ONLY", "TEST_PREMATURE_EXIT_FILE"})
        environment.unset(name);
    auto protocol = read_test_protocol();
    ASSERT_TRUE(protocol);
    RunOptions options;
    options.filters = {"given"};
    apply_test_protocol(protocol.value(), options);
    EXPECT_EQ(options.filters, std::vector<std::string>{"given"});
    EXPECT_FALSE(options.shard.has_value());
    EXPECT_FALSE(options.xml_output_file.has_value());
    EXPECT_FALSE(protocol.value().shard_status_file.has_value());
    EXPECT_FALSE(protocol.value().premature_exit_file.has_value());
}

// Indexes count from 0, so with 2 shards the highest valid index is 1 and an index equal to the
// total is already refused.
TEST(ReadTestProtocol, MalformedShardVariablesAreTheError) {
    ScopedEnvironment environment("TEST_TOTAL_SHARDS", "2");
    environment.set("TEST_SHARD_INDEX", "2");
    auto protocol = read_test_protocol();
    ASSERT_FALSE(protocol);
    EXPECT_EQ(protocol.error(), "TEST_SHARD_INDEX must be less than TEST_TOTAL_SHARDS, was 2 of 2");
}

}  // namespace
}  // namespace runner::cli
