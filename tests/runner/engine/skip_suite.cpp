// A suite of cases that skip themselves at run time with RUNNER_SKIP: each is
// reported as ignored with its reason, unless a check failed before the skip.

#include <stdexcept>
#include <string>
#include <vector>
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

static bool network_available() { return false; }

RUNNER_CASE(skips_without_a_network) {
    if (!network_available()) RUNNER_SKIP("no network here");
    RUNNER_FAIL("a skipped case must not go on");
}

RUNNER_CASE(skip_not_reached) {
    if (network_available()) RUNNER_SKIP("unreachable");
}

RUNNER_CASE(skips_after_a_failed_check) {
    RUNNER_CHECK_EQ(1 + 1, 3);
    RUNNER_SKIP("too late to skip");
}

RUNNER_CASE(skips_an_expected_panic, runner::should_panic()) { RUNNER_SKIP("the panic is not expected here"); }

RUNNER_CASE(skips_inside_a_throw_check) {
    RUNNER_ASSERT_THROWS([] { RUNNER_SKIP("a skip is not a thrown exception"); }());
}

RUNNER_CASE(skips_with_a_made_reason) { RUNNER_SKIP("needs " + std::to_string(3) + " devices"); }

RUNNER_CASE(skips_with_a_status, runner::returns_status) {
    RUNNER_SKIP("no status to give");
    return 1;
}

RUNNER_CASE(skips_past_catch_all) {
    try {
        RUNNER_SKIP("a catch of std::exception does not swallow a skip");
    } catch (const std::exception&) {
        RUNNER_FAIL("caught the skip");
    }
}

RUNNER_CASE(declared_ignored, runner::ignore("declared so")) { RUNNER_FAIL("an ignored case must not run"); }

static const std::vector<runner::TableRow<int>> devices = {
    RUNNER_ROW("none", 0),
    RUNNER_ROW("two", 2),
};

RUNNER_TABLE_CASE(device_count, devices) {
    if (row == 0) RUNNER_SKIP("no device");
    RUNNER_ASSERT_EQ(row, 2);
}
