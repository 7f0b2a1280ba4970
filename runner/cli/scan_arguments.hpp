#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runner/cli/option_table.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::cli {

// What the scan found: the filters, and for every option one entry per time
// it was given (the value, or an empty text for a flag).
struct ScannedArguments {
    std::vector<std::string> filters;
    std::array<std::vector<std::string>, option_count> given;

    bool has(OptionId id) const { return !given[static_cast<std::size_t>(id)].empty(); }
    const std::vector<std::string>& values(OptionId id) const { return given[static_cast<std::size_t>(id)]; }
    // The value of an option that takes one; absent when it was not given.
    std::optional<std::string> value(OptionId id) const;
};

// Splits the arguments (program name already removed) into filters and
// options of `table`. Fails with the message of the first argument that is
// not understood.
Result<ScannedArguments, std::string> scan_arguments(std::span<const std::string> arguments,
                                                     std::span<const OptionSpec> table);

// The message for the first option of `table`, in table order, that was given
// more than once although it is not repeatable.
std::optional<std::string> find_repetition(const ScannedArguments& scanned, std::span<const OptionSpec> table);

}  // namespace runner::cli
