/*
 * Builds the text of a failed nearness check by putting a tolerance line after the two-value
 * message.
 */
#include "runner/engine/comparison_checks.hpp"

namespace runner::engine {

std::string nearness_failure_message(const std::string_view* message, const std::string& left, const std::string& right,
                                     const std::string& tolerance) {
    return two_value_failure_message("|left - right| <= tolerance", message, left, right) +
           "\n tolerance: " + tolerance;
}

}  // namespace runner::engine
