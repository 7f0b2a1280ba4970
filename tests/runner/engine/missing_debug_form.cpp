// Not part of any target: the value-form tests compile this file on its own
// and expect it to build cleanly, a value without a debug form being shown by
// a placeholder. One macro picks the value the check is given, or the result
// whose error a check of results shows.

#include <string>

#include "runner/runner.hpp"
#include "runner/vocabulary/result.hpp"

namespace shapes {

// Comparable but without a form of its own; it could reach a bool.
struct Circle {
    int radius;
    bool operator==(const Circle&) const = default;
    operator bool() const { return radius != 0; }
};

#ifdef WITH_DEBUG_FORM
// With a form the same check builds too, and shows the form.
std::string debug_form(const Circle& circle) { return "circle " + std::to_string(circle.radius); }
#endif

}  // namespace shapes

void check() {
#if defined(MEMBER_POINTER)
    // A pointer to member could reach a bool too.
    RUNNER_ASSERT_EQ(&shapes::Circle::radius, &shapes::Circle::radius);
#elif defined(WITH_MESSAGE)
    RUNNER_ASSERT_EQ(shapes::Circle{1}, shapes::Circle{2}, "circles differ");
#elif defined(REQUIRED_ERROR)
    (void)RUNNER_REQUIRE_OK((runner::Result<int, shapes::Circle>(1)));
    RUNNER_REQUIRE_OK((runner::Result<void, shapes::Circle>()));
#elif defined(EXPECTED_ERROR)
    (void)RUNNER_EXPECT_OK((runner::Result<int, shapes::Circle>(1)), "drawing");
#else
    RUNNER_ASSERT_EQ(shapes::Circle{1}, shapes::Circle{2});
#endif
}
