#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/engine/case_descriptor.hpp"

namespace golden {

// A case body: returns its termination status, 0 when it reached its end.
using CaseBody = int (*)();

// The entry's answer to a body's termination status: success for 0, else the
// failure message naming the status.
runner::engine::EntryResult termination_result(int status);

// One row of the golden table: an integration case named `name`, whose name
// stands at `line`:`column` of the suite's source file, run by calling `body`.
runner::engine::CaseDescriptor golden_row(std::string_view name, std::uint64_t line, std::uint64_t column,
                                          CaseBody body);

// The suite's case table, defined beside the case bodies. Tests call the
// cases through it, exactly as the runner does.
const std::vector<runner::engine::CaseDescriptor>& golden_cases();

}  // namespace golden
