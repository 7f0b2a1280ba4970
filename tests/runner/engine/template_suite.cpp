// A suite of template cases: one case per type, named after the type as
// written and positioned at the declaration's name.

#include <map>
#include <string>
#include <type_traits>
#include <vector>
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

RUNNER_TEMPLATE_CASE(starts_empty, T, std::string, std::vector<int>, std::map<int, long>) {
    RUNNER_ASSERT(T{}.empty());
}

RUNNER_TEMPLATE_CASE(is_signed, Number, int, unsigned, long long) { RUNNER_ASSERT(std::is_signed_v<Number>); }

RUNNER_TEMPLATE_CASE(holds_seven, T, int, double, std::integral_constant<int, (1 > 2)>::value_type) {
    RUNNER_ASSERT_EQ(static_cast<int>(T(7)), 7);
}

RUNNER_CASE(is_signed_plain) {}
