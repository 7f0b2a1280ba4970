#pragma once

#include <optional>
#include <string>

#include "runner/engine/case_outcome.hpp"

namespace runner::engine {

// The value a case raised: a text, or something else described by its type.
struct RaisedValue {
    std::optional<std::string> text;  // absent for a value that is not a text
    std::string type_description;     // for values that are not texts
};

// Turns what happened in a case (nothing raised, or a raised value) into its
// outcome under the case's panic expectation. Time limits are applied later.
CaseOutcome outcome_for(const CaseDescriptor& descriptor, const std::optional<RaisedValue>& raised);

// The message a case gets when it was expected to fail and returned normally.
std::string did_not_raise_message(const CaseDescriptor& descriptor);

}  // namespace runner::engine
