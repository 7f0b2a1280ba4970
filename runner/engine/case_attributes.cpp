/*
 * Builds the values that say whether a case must fail in order to pass.
 */
#include "runner/engine/case_attributes.hpp"

namespace runner::engine {

// Empty braces keep the member defaults, so kind is None.
PanicExpectation PanicExpectation::none() { return {}; }

PanicExpectation PanicExpectation::expected() { return {Kind::Expected, {}}; }

PanicExpectation PanicExpectation::expected_with(std::string text) { return {Kind::ExpectedWithText, std::move(text)}; }

}  // namespace runner::engine
