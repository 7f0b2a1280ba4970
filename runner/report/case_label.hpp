#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/engine/case_descriptor.hpp"

namespace runner::report {

// `name` followed by spaces up to `width` bytes; a longer name is kept whole.
std::string padded_name(std::string_view name, std::size_t width);

// The mode a label shows between the name and " ... ", if any. An ignored
// case shows none, whatever else it is marked with.
std::optional<std::string_view> case_mode(const engine::CaseDescriptor& descriptor);

// "test NAME ... " or "test NAME - MODE ... ", without a line break. Only a
// measured benchmark's name is padded to `name_width`, so that the figures of
// consecutive benchmarks line up.
std::string case_label(const engine::CaseDescriptor& descriptor, std::size_t name_width);

// The byte length of the longest benchmark name in `table`, 0 when it holds
// no benchmark. Taken over the whole table, before selection, so the column
// does not move with the filters.
std::size_t benchmark_name_width(const std::vector<engine::CaseDescriptor>& table);

}  // namespace runner::report
