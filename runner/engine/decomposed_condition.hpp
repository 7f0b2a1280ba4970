#pragma once

#include "runner/engine/value_comparison.hpp"

namespace runner::engine {

// A condition taken apart so that a failure can show the values of its one
// comparison. The checks' macros write `Decomposer{} <=> condition`: `<=>`
// binds tighter than the other comparisons and looser than arithmetic and
// shifts, so `Decomposer{} <=> a + 1 == b` is `(Decomposer{} <=> (a + 1)) ==
// b`, which makes a Comparison of a + 1 and b (and, unlike `<=`, draws no
// warning about parentheses). A condition that is not one comparison stays
// what C++ makes of it: `&&`, `||` and `?:` take the operand through its
// explicit conversion to bool and keep their short-circuit, and `&`, `|` and
// `^` combine the values as written. A condition that uses `<=>` itself is
// parenthesised.

// A comparison as written, with its operands (alive until the end of the
// full expression of the check) and whether it holds.
template <class Left, class Right>
struct Comparison {
    const Left& left;
    const Right& right;
    bool holds;

    explicit operator bool() const { return holds; }
};

// The first operand of a condition, before any comparison.
template <class Value>
struct Operand {
    const Value& value;

    explicit operator bool() const { return static_cast<bool>(value); }
};

#define RUNNER_DEFINE_COMPARISON(symbol, Relation)                                         \
    template <class Value, class Right>                                                    \
    Comparison<Value, Right> operator symbol(Operand<Value> operand, const Right& right) { \
        return {operand.value, right, Relation::holds(operand.value, right)};              \
    }
RUNNER_DEFINE_COMPARISON(==, Equal)
RUNNER_DEFINE_COMPARISON(!=, NotEqual)
RUNNER_DEFINE_COMPARISON(<, Less)
RUNNER_DEFINE_COMPARISON(<=, LessOrEqual)
RUNNER_DEFINE_COMPARISON(>, Greater)
RUNNER_DEFINE_COMPARISON(>=, GreaterOrEqual)
#undef RUNNER_DEFINE_COMPARISON

// Bitwise operators, which bind looser than the comparisons, give their
// value undecomposed: `flags & mask` is checked as it is written.
#define RUNNER_DEFINE_BITWISE(symbol)                                                     \
    template <class Value, class Right>                                                   \
    bool operator symbol(Operand<Value> operand, const Right& right) {                    \
        return static_cast<bool>(operand.value symbol right);                             \
    }                                                                                     \
    template <class Left, class Right, class Other>                                       \
    bool operator symbol(const Comparison<Left, Right>& comparison, const Other& other) { \
        return static_cast<bool>(comparison.holds symbol other);                          \
    }
RUNNER_DEFINE_BITWISE(&)
RUNNER_DEFINE_BITWISE(|)
RUNNER_DEFINE_BITWISE(^)
#undef RUNNER_DEFINE_BITWISE

struct Decomposer {
    template <class Value>
    friend Operand<Value> operator<=>(Decomposer, const Value& value) {
        return {value};
    }
};

}  // namespace runner::engine
