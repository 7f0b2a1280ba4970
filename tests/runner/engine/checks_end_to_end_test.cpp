// Runs the checks suite as a child process and compares its whole output in
// each report format, with only times and thread ids masked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

const std::string expected_dir = EXPECTED_DIR;

struct Format {
    const char* name;
    std::vector<std::string> arguments;
};

TEST(ChecksSuite, EveryFailureShowsInEveryFormat) {
    const std::vector<Format> formats = {
        {"pretty", {}},
        {"terse", {"-q"}},
        {"json", {"-Z", "unstable-options", "--format", "json"}},
        {"junit", {"-Z", "unstable-options", "--format", "junit"}},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        std::vector<std::string> arguments = {"--test-threads", "1"};
        arguments.insert(arguments.end(), format.arguments.begin(), format.arguments.end());
        // The machine formats are unstable options, which this variable allows.
        ChildResult result = run_child(CHECKS_SUITE, arguments, {{"TEST_ALLOW_UNSTABLE", "1"}});
        EXPECT_EQ(result.status, 101);
        EXPECT_EQ(result.err, "");
        expect_equals_file(mask_source_separators(mask_exec_times(mask_varying(result.out))),
                           expected_dir + "/checks_" + format.name + ".txt");
    }
}

}  // namespace
}  // namespace runner::test_support
