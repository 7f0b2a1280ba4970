// A suite of cases with sections: the body runs once per path through them,
// each failure names its sections and ends only its path.

#include <cstdio>
#include <string>
#include <vector>
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

RUNNER_CASE(grows_a_list) {
    std::vector<int> numbers = {1, 2};
    std::printf("start\n");
    RUNNER_SECTION("adding") {
        numbers.push_back(3);
        RUNNER_SECTION("once") { RUNNER_ASSERT_EQ(numbers.size(), 3u); }
        RUNNER_SECTION("twice") {
            numbers.push_back(4);
            RUNNER_ASSERT_EQ(numbers.size(), 5u);
        }
        RUNNER_SECTION("three times") { numbers.insert(numbers.end(), {4, 5}); }
    }
    RUNNER_SECTION("clearing") {
        numbers.clear();
        RUNNER_CHECK(!numbers.empty());
        RUNNER_CHECK_EQ(numbers.size(), 1u);
    }
    std::printf("end of a path with %d numbers\n", static_cast<int>(numbers.size()));
}

RUNNER_CASE(every_path_passes) {
    std::string path = "top";
    RUNNER_SECTION("a") {
        path += "/a";
        RUNNER_SECTION("x") { path += "/x"; }
        RUNNER_SECTION("y") { path += "/y"; }
    }
    RUNNER_SECTION("b") { path += "/b"; }
    std::printf("%s\n", path.c_str());
    RUNNER_ASSERT(path != "top");
}

RUNNER_CASE(no_sections) { std::printf("once\n"); }

RUNNER_CASE(fails_outside_sections_first) {
    RUNNER_ASSERT(false, "before any section");
    RUNNER_SECTION("never") { RUNNER_FAIL("not reached"); }
}

RUNNER_CASE(panics_in_one_path, runner::should_panic("wrong path")) {
    RUNNER_SECTION("right") {}
    RUNNER_SECTION("wrong") { RUNNER_FAIL("wrong path"); }
}
