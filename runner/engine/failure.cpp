#include "runner/engine/failure.hpp"

#include "runner/engine/failure_text.hpp"

namespace runner::engine {

void raise_failure(std::string message, SourceLocation where) {
    write_failure_text(message, check_location_text(where));
    throw CaseFailure{std::move(message), where};
}

std::string equality_failure_message(std::optional<std::string_view> message, const std::string& left,
                                     const std::string& right) {
    std::string text = "assertion `left == right` failed";
    if (message) {
        text += ": ";
        text += *message;
    }
    text += "\n  left: " + left + "\n right: " + right;
    return text;
}

}  // namespace runner::engine
