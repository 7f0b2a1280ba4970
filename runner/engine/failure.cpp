/*
 * Builds the messages of failed checks and delivers them, either by throwing CaseFailure or by
 * adding to the record of the case on this thread. The message builders are layered, with value
 * lines put after a shared first line. Delivery adds the section path and context lines, then
 * writes the failure text before anything is thrown or stored. A thread-local pointer tells
 * whether the thread has a record; without one, the case that started the thread is tried.
 */
#include "runner/engine/failure.hpp"
#include "runner/engine/section_runs.hpp"

#include <utility>

#include "runner/engine/failure_text.hpp"
#include "runner/engine/recorded_failures.hpp"
#include "runner/engine/scoped_context.hpp"
#include "runner/engine/started_threads.hpp"
#include "runner/vocabulary/text_diff.hpp"

namespace runner::engine {

namespace {

// Starts as null on each thread, so a thread that a case starts does not see the case's record and
// takes the started-thread path in record_failure.
thread_local RecordedFailures* current_record = nullptr;

// The condition's text without the message that follows its last comma
// outside brackets and quotes.
std::string_view without_message(std::string_view text) {
    std::size_t last_comma = std::string_view::npos;
    int depth = 0;
    char quote = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quote) {
            if (c == '\\') {
                ++at;
            } else if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            // For `f(a, b) == c, "x, y"` the comma in the call sits at depth 1 and the one in the
            // message inside quotes, so the cut leaves `f(a, b) == c`. With no such comma, npos
            // keeps the whole text.
            last_comma = at;
        }
    }
    return text.substr(0, last_comma);
}

}  // namespace

RecordedFailures::RecordedFailures(std::string case_location)
    : outer_(current_record), case_location_(std::move(case_location)) {
    // Records nest: the constructor saves the previous one and the destructor puts it back, so
    // they must end on the thread that made them, in reverse order of making.
    current_record = this;
}

RecordedFailures::~RecordedFailures() { current_record = outer_; }

void RecordedFailures::add(std::string message) { messages_.push_back(std::move(message)); }

RecordedFailures* RecordedFailures::current() { return current_record; }

void raise_failure(std::string message, SourceLocation where) {
    message += SectionRuns::path_line() + ScopedContext::lines();
    const std::string location = check_location_text(where);
    write_failure_text(message, location);
    // On a thread the case started, the case learns of it here: the raised
    // value itself ends only that thread's function.
    (void)record_on_started_thread(message, location);
    throw CaseFailure{std::move(message), where};
}

void record_failure(std::string message, SourceLocation where) {
    message += SectionRuns::path_line() + ScopedContext::lines();
    const std::string location = check_location_text(where);
    if (current_record == nullptr) {
        write_failure_text(message, location);
        // On true the failure is in the hands of the case that started this thread, and the
        // function that made the check goes on.
        if (record_on_started_thread(message, location)) return;
        // No case to record into: raised, so that no failure goes unseen.
        throw CaseFailure{std::move(message), where};
    }
    write_failure_text(message, location);
    current_record->add(std::move(message));
}

std::string assertion_failure_message(const char* condition_text, const std::string_view* message) {
    std::string text = "assertion failed: ";
    if (message) {
        // Cut only when a message was given, as the text then ends with that argument's source;
        // without one, a comma outside brackets belongs to the condition and stays.
        text += without_message(condition_text);
        text += ": ";
        text += *message;
    } else {
        text += condition_text;
    }
    return text;
}

void fail_condition(bool fatal, SourceLocation where, const char* condition_text, const std::string_view* message) {
    std::string text = assertion_failure_message(condition_text, message);
    if (fatal) raise_failure(std::move(text), where);
    record_failure(std::move(text), where);
}

void fail_comparison(bool fatal, SourceLocation where, const char* condition_text, const std::string_view* message,
                     ShownValue left, ShownValue right) {
    // The values are turned into text only here, through the function carried beside each one, so
    // a check that holds need not format them.
    std::string text =
        decomposed_failure_message(condition_text, message, left.show(left.value), right.show(right.value));
    if (fatal) raise_failure(std::move(text), where);
    record_failure(std::move(text), where);
}

std::string decomposed_failure_message(const char* condition_text, const std::string_view* message,
                                       const std::string& left, const std::string& right) {
    return assertion_failure_message(condition_text, message) + "\n  left: " + left + "\n right: " + right;
}

void skip_case(std::string reason) { throw CaseSkip{std::move(reason)}; }

void fail_case(std::string message, SourceLocation where) { raise_failure(std::move(message), where); }

void raise_assertion_failure(std::string_view condition_text, SourceLocation where) {
    raise_failure("assertion failed: " + std::string(condition_text), where);
}

void raise_assertion_failure(const char* condition_text, SourceLocation where) {
    // The conversion to a view picks the other overload; passing the pointer straight on would
    // call this same function without end.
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
    // "a\n" has its line feed at 1 and size 2, so 2 < 2 is false and it counts as one line; "a\nb"
    // has size 3 and counts as two.
    return line_feed != std::string_view::npos && line_feed + 1 < text.size();
}

}  // namespace

std::string text_difference(std::string_view left, std::string_view right) {
    // One value with several lines is enough for a diff; two single-line values give an empty
    // string, which adds nothing when appended.
    if (!has_lines(left) && !has_lines(right)) return {};
    std::string diff = unified_diff(right, left);
    // The failure text ends the message with a line feed of its own.
    if (!diff.empty() && diff.back() == '\n') diff.pop_back();
    // The leading line feed lets the result be appended straight to a message, and an empty diff
    // stays empty so that no blank line appears.
    return diff.empty() ? diff : "\n" + diff;
}

std::string element_difference(std::size_t index, const std::string& left, const std::string& right) {
    return "\n first difference at index " + std::to_string(index) + ": left " + left + ", right " + right;
}

std::string length_difference(std::size_t index, std::size_t left_size, std::size_t right_size) {
    // Only the left count carries the noun: sizes 1 and 3 at index 1 give "left has 1 element,
    // right has 3".
    return "\n first difference at index " + std::to_string(index) + ": left has " + std::to_string(left_size) +
           (left_size == 1 ? " element" : " elements") + ", right has " + std::to_string(right_size);
}

}  // namespace runner::engine
