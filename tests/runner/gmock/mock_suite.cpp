// A suite whose cases use GoogleMock's mocks and matchers and link
// runner::gmock: what GoogleMock finds wrong fails the case in which it
// happens, with GoogleMock's text, and a case that meets its expectations
// passes.

#include <gmock/gmock.h>

#include <cstdio>
#include <string>
#include <thread>

#include "runner/runner.hpp"

namespace {

class Turtle {
public:
    virtual ~Turtle() = default;
    virtual void pen_down() = 0;
    virtual void forward(int distance) = 0;
    virtual int heading() const = 0;
};

// A result that GoogleMock has no default value for.
struct Position {
    // Position cannot be built without a number, so GoogleMock has no default value to hand back
    // when a mocked method returns one.
    explicit Position(int at) : x(at) {}
    int x;
};

class MockTurtle : public Turtle {
public:
    MOCK_METHOD(void, pen_down, (), (override));
    MOCK_METHOD(void, forward, (int distance), (override));
    MOCK_METHOD(int, heading, (), (const, override));
    // Turtle has no such method, so this one is mocked without override and is called on the mock
    // itself.
    MOCK_METHOD(Position, position, (), (const));
};

// Calls pen_down() once, then forward(length) once. The call counts expected by the cases below
// rest on this.
void draw_line(Turtle& turtle, int length) {
    turtle.pen_down();
    turtle.forward(length);
}

}  // namespace

RUNNER_CASE(met_expectations_pass) {
    MockTurtle turtle;
    EXPECT_CALL(turtle, pen_down()).Times(1);
    EXPECT_CALL(turtle, forward(10)).Times(1);
    EXPECT_CALL(turtle, heading()).WillOnce(testing::Return(90));
    draw_line(turtle, 10);
    RUNNER_ASSERT_EQ(turtle.heading(), 90);
    EXPECT_THAT(std::string("hello, world"), testing::HasSubstr("world"));
}

RUNNER_CASE(unmet_expectation_fails) {
    MockTurtle turtle;
    EXPECT_CALL(turtle, pen_down());
    // Two calls are expected but draw_line makes one, so the shortfall can be found only when the
    // mock is destroyed at the end of the case.
    EXPECT_CALL(turtle, forward(10)).Times(2);
    draw_line(turtle, 10);
    std::printf("the mock is verified as it is destroyed, after this line\n");
}

RUNNER_CASE(unexpected_call_fails) {
    MockTurtle turtle;
    EXPECT_CALL(turtle, pen_down());
    EXPECT_CALL(turtle, forward(10));
    draw_line(turtle, 10);
    // forward has an expectation, so an argument that does not match it makes the call unexpected,
    // not merely uninteresting. That fails the case even with a plain mock.
    turtle.forward(7);
    std::printf("a mock's failure is not fatal: the case goes on\n");
}

RUNNER_CASE(uninteresting_call_of_a_strict_mock_fails) {
    testing::StrictMock<MockTurtle> turtle;
    // No expectation is set for pen_down, and StrictMock turns such a call from a warning into a
    // failure.
    turtle.pen_down();
}

RUNNER_CASE(failed_expect_that_fails) {
    const std::string greeting = "hello, world";
    EXPECT_THAT(greeting, testing::StartsWith("goodbye"));
    // The size is 12, which is above 2 but not below 5, so AllOf fails. EXPECT_THAT does not
    // return, so this failure comes in addition to the one before it.
    EXPECT_THAT(greeting.size(), testing::AllOf(testing::Gt(2u), testing::Lt(5u)));
}

RUNNER_CASE(failure_on_a_thread_the_case_started_fails_the_case) {
    MockTurtle turtle;
    EXPECT_CALL(turtle, forward(10));
    // Both threads use the mock by reference, so each is joined before the case lets go of it.
    // forward(10) meets the expectation, while forward(3) fails two threads away from the case.
    std::thread([&turtle] {
        turtle.forward(10);
        std::thread([&turtle] { turtle.forward(3); }).join();
    }).join();
}

RUNNER_CASE(fatal_assertion_on_a_started_thread_ends_only_its_function) {
    std::thread([] {
        // A fatal GoogleTest assertion returns from the function it stands in, here the lambda, so
        // the thread ends and join() lets the case go on.
        ASSERT_TRUE(1 > 2);
        std::printf("not reached\n");
    }).join();
    std::printf("the case goes on after its thread\n");
}

RUNNER_CASE(uninteresting_call_of_a_plain_mock_only_warns) {
    MockTurtle turtle;
    turtle.pen_down();
}

RUNNER_CASE(call_without_a_result_to_return_ends_the_case) {
    MockTurtle turtle;
    EXPECT_CALL(turtle, position());
    // The expectation names no action and Position has no default, so there is no value to return
    // and nothing is printed.
    std::printf("x is %d\n", turtle.position().x);
}

RUNNER_CASE(fatal_assertion_ends_the_case) {
    ASSERT_EQ(1 + 1, 3) << "arithmetic";
    std::printf("not reached\n");
}

RUNNER_CASE(mock_failures_and_runner_checks_add_up) {
    MockTurtle turtle;
    EXPECT_CALL(turtle, heading()).WillRepeatedly(testing::Return(180));
    EXPECT_EQ(turtle.heading(), 90);
    // heading() gives 180 both times, so this check fails as well as the EXPECT_EQ, which does not
    // stop the case.
    RUNNER_CHECK_EQ(turtle.heading(), 270);
}

RUNNER_CASE(failure_names_its_section) {
    MockTurtle turtle;
    // WillRepeatedly without Times accepts no call at all as well as many, so the sole failure is
    // -5 not being greater than 0, in the second section.
    EXPECT_CALL(turtle, forward(testing::Gt(0))).WillRepeatedly(testing::Return());
    RUNNER_SECTION("forwards") { turtle.forward(5); }
    RUNNER_SECTION("backwards") { turtle.forward(-5); }
}
