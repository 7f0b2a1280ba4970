// A suite of GoogleMock mocks built against the installed runner's gmock
// component: a met expectation passes, and an unmet one fails its case with
// GoogleMock's text, which that case expects.
#include <gmock/gmock.h>

#include <string>

#include "runner/runner.hpp"

namespace {

class Store {
public:
    virtual ~Store() = default;
    virtual void put(const std::string& key, int value) = 0;
};

class MockStore : public Store {
public:
    MOCK_METHOD(void, put, (const std::string& key, int value), (override));
};

}  // namespace

RUNNER_CASE(a_met_expectation_passes) {
    MockStore store;
    EXPECT_CALL(store, put("answer", 42));
    store.put("answer", 42);
}

RUNNER_CASE(an_unmet_expectation_fails_the_case, runner::should_panic("call count doesn't match EXPECT_CALL(store")) {
    MockStore store;
    EXPECT_CALL(store, put("answer", 42));
}
