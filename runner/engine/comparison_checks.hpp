#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runner/engine/failure.hpp"
#include "runner/vocabulary/source_location.hpp"

namespace runner::engine {

// The checks of two values beyond equality (RUNNER_ASSERT_NE, _LT, _LE, _GT,
// _GE, _NEAR and _CONTAINS in runner/runner.hpp). Each fails with the form of
// a failed equality: "assertion `left OP right` failed", the optional message,
// and the values in their value forms on "  left: " and " right: " lines.

// The message of a failed relation check.
template <class Relation, class Left, class Right>
std::string relation_message(const Left& left, const Right& right, const std::string_view* message) {
    return comparison_failure_message(Relation::text, message, checked_value_form(left), checked_value_form(right));
}

// Fails unless `left Relation right` holds. Like every check, it raises from
// its own frame.
template <class Relation, class Left, class Right>
void assert_relation(const Left& left, const Right& right, SourceLocation where = SourceLocation::current()) {
    if (!Relation::holds(left, right)) raise_failure(relation_message<Relation>(left, right, nullptr), where);
}

template <class Relation, class Left, class Right>
void assert_relation(const Left& left, const Right& right, std::string_view message,
                     SourceLocation where = SourceLocation::current()) {
    if (!Relation::holds(left, right)) raise_failure(relation_message<Relation>(left, right, &message), where);
}

// The message of a failed nearness check: the two values' lines, then the
// tolerance's.
std::string nearness_failure_message(const std::string_view* message, const std::string& left, const std::string& right,
                                     const std::string& tolerance);

// Whether two numbers lie at most `tolerance` apart. A NaN is near nothing.
template <class Left, class Right, class Tolerance>
    requires std::is_arithmetic_v<Left> && std::is_arithmetic_v<Right> && std::is_arithmetic_v<Tolerance>
bool is_near(const Left& left, const Right& right, const Tolerance& tolerance) {
    if constexpr (std::is_integral_v<Left> && std::is_integral_v<Right> && std::is_integral_v<Tolerance>) {
        // By value, as every check compares integers: the distance of any two
        // fits in the widest unsigned type, whose arithmetic wraps to it.
        using Wide = unsigned long long;
        const Wide distance = std::cmp_less_equal(+left, +right) ? static_cast<Wide>(right) - static_cast<Wide>(left)
                                                                 : static_cast<Wide>(left) - static_cast<Wide>(right);
        return std::cmp_less_equal(distance, +tolerance);
    }
    using Common = std::common_type_t<Left, Right, Tolerance>;
    const Common a = static_cast<Common>(left), b = static_cast<Common>(right);
    // Written so that unsigned values do not wrap and NaN compares false.
    const Common distance = a > b ? static_cast<Common>(a - b) : static_cast<Common>(b - a);
    return distance <= static_cast<Common>(tolerance);
}

template <class Left, class Right, class Tolerance>
std::string nearness_message(const Left& left, const Right& right, const Tolerance& tolerance,
                             const std::string_view* message) {
    return nearness_failure_message(message, checked_value_form(left), checked_value_form(right),
                                    checked_value_form(tolerance));
}

template <class Left, class Right, class Tolerance>
void assert_near(const Left& left, const Right& right, const Tolerance& tolerance,
                 SourceLocation where = SourceLocation::current()) {
    if (!is_near(left, right, tolerance))
        raise_failure(nearness_failure_message(nullptr, checked_value_form(left), checked_value_form(right),
                                               checked_value_form(tolerance)),
                      where);
}

template <class Left, class Right, class Tolerance>
void assert_near(const Left& left, const Right& right, const Tolerance& tolerance, std::string_view message,
                 SourceLocation where = SourceLocation::current()) {
    if (!is_near(left, right, tolerance))
        raise_failure(nearness_failure_message(&message, checked_value_form(left), checked_value_form(right),
                                               checked_value_form(tolerance)),
                      where);
}

// Whether `haystack` holds `needle`: a text its substring or character, a
// range an element equal to it.
template <class Haystack, class Needle>
bool holds_part(const Haystack& haystack, const Needle& needle) {
    if constexpr (TextValue<Haystack> && (TextValue<Needle> || std::same_as<Needle, char>)) {
        if (is_null_text(haystack)) return false;
        const std::string_view text(haystack);
        if constexpr (std::same_as<Needle, char>) {
            return text.find(needle) != std::string_view::npos;
        } else {
            return !is_null_text(needle) && text.find(std::string_view(needle)) != std::string_view::npos;
        }
    } else {
        static_assert(WalkableRange<Haystack>,
                      "RUNNER_ASSERT_CONTAINS takes a text and a text or character to find in it, "
                      "or a range and an element to find in it");
        for (const auto& element : haystack) {
            if (Equal::holds(element, needle)) return true;
        }
        return false;
    }
}

template <class Haystack, class Needle>
std::string containment_message(const Haystack& haystack, const Needle& needle, const std::string_view* message) {
    return comparison_failure_message("contains", message, checked_value_form(haystack), checked_value_form(needle));
}

template <class Haystack, class Needle>
void assert_contains(const Haystack& haystack, const Needle& needle, SourceLocation where = SourceLocation::current()) {
    if (!holds_part(haystack, needle)) raise_failure(containment_message(haystack, needle, nullptr), where);
}

template <class Haystack, class Needle>
void assert_contains(const Haystack& haystack, const Needle& needle, std::string_view message,
                     SourceLocation where = SourceLocation::current()) {
    if (!holds_part(haystack, needle)) raise_failure(containment_message(haystack, needle, &message), where);
}

}  // namespace runner::engine
