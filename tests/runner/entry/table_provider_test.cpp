// The entry that takes a table provider, end to end: the suite runs as a
// child, and its status and both outputs show whether, when, how often and
// for what the provider was asked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runner/support/suite_process.hpp"

namespace runner_tests {
namespace {

using runner::test_support::ChildResult;
using runner::test_support::EnvironmentChanges;

const std::string suite = TABLE_PROVIDER_SUITE;

TEST(TableProvider, IsAskedOnlyForAListingOrARunAndItsMessageEndsTheRun) {
    struct Row {
        std::vector<std::string> arguments;
        EnvironmentChanges environment;
        int status;
        std::string err;  // the whole standard error
        std::string out;  // a part of standard output; empty: none at all
    };
    const EnvironmentChanges fails = {{"TABLE_PROVIDER_FAILS", "no table here"}};
    const Row rows[] = {
        // The help and refused command lines need no table, even one that would fail.
        {{"--help"}, fails, 0, "", "Usage: "},
        {{"--bogus"}, fails, 101, "error: Unrecognized option: 'bogus'\n", ""},
        // Refused after the scan, by the options' own checks.
        {{"-Z", "unstable-options"},
         fails,
         101,
         "error: the option `Z` is only accepted on the nightly compiler\n",
         ""},
        {{"--list"}, {}, 0, "", "asked for a listing, call 1: test\n"},
        {{"--test-threads", "1"}, {}, 0, "", "test asked for a run, call 1 ... ok\n"},
        {{"--list"}, fails, 101, "error: no table here (asked for a listing, call 1)\n", ""},
        {{"--test-threads", "1"}, fails, 101, "error: no table here (asked for a run, call 1)\n", ""},
        // The suite's own settings are answered before the build system's variables.
        {{},
         {{"TABLE_PROVIDER_FAILS", "no table here"}, {"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
         101,
         "error: no table here (asked for a run, call 1)\n",
         ""},
    };
    for (const Row& row : rows) {
        const ChildResult result = runner::test_support::run_child(suite, row.arguments, row.environment);
        const std::string shown = "arguments: " + testing::PrintToString(row.arguments);
        EXPECT_EQ(result.status, row.status) << shown << "\n" << result.out << result.err;
        EXPECT_EQ(result.err, row.err) << shown;
        if (row.out.empty())
            EXPECT_EQ(result.out, "") << shown;
        else
            EXPECT_NE(result.out.find(row.out), std::string::npos) << shown << "\n" << result.out;
    }
}

}  // namespace
}  // namespace runner_tests
