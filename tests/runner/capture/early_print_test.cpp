// What a program prints before main comes before everything the runner
// writes, in a listing and with the help text as in a run, with standard
// output a pipe, so that the C library holds the text in its buffer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

const std::string expected_dir = std::string(EXPECTED_DIR) + "/early_print_";

TEST(EarlyPrint, ComesBeforeTheListingTheHelpTextAndTheReports) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        const char* expected;
    } runs[] = {
        {"list", {"--list"}, "list.txt"},
        {"help", {"--help"}, "help.txt"},
        {"run", {"--show-output"}, "run.txt"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        ChildResult result = run_child(EARLY_PRINT_SUITE, run.options);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "printed to stderr before main\n");
        // The help text names the program as it was started.
        std::string out = result.out;
        for (std::size_t at; (at = out.find(EARLY_PRINT_SUITE)) != std::string::npos;)
            out.replace(at, std::string(EARLY_PRINT_SUITE).size(), "SUITE");
        expect_equals_file(mask_varying(out), expected_dir + run.expected);
    }
}

}  // namespace
}  // namespace runner::test_support
