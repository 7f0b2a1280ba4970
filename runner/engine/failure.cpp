#include "runner/engine/failure.hpp"

#include "runner/engine/failure_text.hpp"
#include "runner/vocabulary/text_diff.hpp"

namespace runner::engine {

void raise_failure(std::string message, SourceLocation where) {
    write_failure_text(message, check_location_text(where));
    throw CaseFailure{std::move(message), where};
}

void fail_case(std::string message, SourceLocation where) { raise_failure(std::move(message), where); }

void raise_assertion_failure(std::string_view condition_text, SourceLocation where) {
    raise_failure("assertion failed: " + std::string(condition_text), where);
}

void raise_assertion_failure(const char* condition_text, SourceLocation where) {
    raise_assertion_failure(std::string_view(condition_text), where);
}

void raise_required_error(const std::string& error_text, SourceLocation where) {
    raise_failure("a success value was required, but the result holds an error: " + error_text, where);
}

void raise_context_error(std::string_view context, const std::string& error_text, SourceLocation where) {
    raise_failure(std::string(context) + ": " + error_text, where);
}

std::string two_value_failure_message(std::string_view condition, const std::string_view* message,
                                      const std::string& left, const std::string& right) {
    std::string text = "assertion `";
    text += condition;
    text += "` failed";
    if (message) {
        text += ": ";
        text += *message;
    }
    text += "\n  left: " + left + "\n right: " + right;
    return text;
}

std::string comparison_failure_message(std::string_view relation, const std::string_view* message,
                                       const std::string& left, const std::string& right) {
    return two_value_failure_message("left " + std::string(relation) + " right", message, left, right);
}

std::string equality_failure_message(const std::string_view* message, const std::string& left,
                                     const std::string& right) {
    return comparison_failure_message("==", message, left, right);
}

namespace {

// A line feed before the last character: a second line starts.
bool has_lines(std::string_view text) {
    const std::size_t line_feed = text.find('\n');
    return line_feed != std::string_view::npos && line_feed + 1 < text.size();
}

}  // namespace

std::string text_difference(std::string_view left, std::string_view right) {
    if (!has_lines(left) && !has_lines(right)) return {};
    std::string diff = unified_diff(right, left);
    // The failure text ends the message with a line feed of its own.
    if (!diff.empty() && diff.back() == '\n') diff.pop_back();
    return diff.empty() ? diff : "\n" + diff;
}

std::string element_difference(std::size_t index, const std::string& left, const std::string& right) {
    return "\n first difference at index " + std::to_string(index) + ": left " + left + ", right " + right;
}

std::string length_difference(std::size_t index, std::size_t left_size, std::size_t right_size) {
    return "\n first difference at index " + std::to_string(index) + ": left has " + std::to_string(left_size) +
           (left_size == 1 ? " element" : " elements") + ", right has " + std::to_string(right_size);
}

}  // namespace runner::engine
