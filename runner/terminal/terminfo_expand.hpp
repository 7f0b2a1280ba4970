#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "runner/vocabulary/result.hpp"

namespace runner::terminal {

// A parameter, stack entry or variable of a parameterized string.
using TerminfoValue = std::variant<std::int32_t, std::string>;

// The variables %PA to %PZ, which keep their values from one expansion to the
// next for the same terminal. The variables %Pa to %Pz start at 0 in every
// expansion.
struct TerminfoVariables {
    std::array<TerminfoValue, 26> persistent{};
};

// Expands a parameterized capability string with up to nine parameters (the
// missing ones are 0), following the stack language of compiled terminal
// descriptions: %% %c %s %d %o %x %X with printf-like flags, width and
// precision, %p1-%p9, %P and %g, %'c', %{n}, %l, arithmetic, bit and logical
// operators, %i, and %? %t %e %; conditionals. A string that cannot be
// expanded (stack underflow, a value of the wrong type, division by zero, an
// unknown or unfinished escape, an unreasonable width) gives an error text.
Result<std::string, std::string> expand_terminfo(std::string_view capability, std::span<const TerminfoValue> parameters,
                                                 TerminfoVariables& variables);

// Removes the padding requests ($<5>, $<2*/>) that a description embeds for
// slow terminals: modern terminals need no padding characters, and the
// requests themselves must never reach the screen.
std::string without_padding(std::string_view expanded);

}  // namespace runner::terminal
