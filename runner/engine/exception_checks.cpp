/*
 * Runs an expression, or takes over in a handler that already caught its exception, and turns a
 * mismatch between expected and thrown into one failure message. The exception is inspected by
 * rethrowing it, so the helpers that read its text or type work only while a handler is active.
 * The finished message is then raised or recorded, as the fatal flag says.
 */
#include "runner/engine/exception_checks.hpp"

#include <exception>
#include <optional>

#include "runner/engine/failure.hpp"
#include "runner/platform/cxx_abi.hpp"

namespace runner::engine {
namespace {

std::string expected_text(ThrowExpectation expected) {
    if (expected.nothing) return "no exception";
    std::string text = expected.type ? expected.type : "an exception";
    if (expected.text) text += " with text " + quoted_form(*expected.text);
    return text;
}

std::string throw_message(const char* expression_text, ThrowExpectation expected, const std::string& thrown) {
    return std::string("assertion `") + expression_text + (expected.nothing ? " throws nothing" : " throws") +
           "` failed\n expected: " + expected_text(expected) + "\n   thrown: " + thrown;
}

// The text of the exception being handled, if it has one.
std::optional<std::string> current_text() {
    try {
        // A bare throw with no exception being handled ends the program, so this may only be
        // called from a handler. Failed checks, skips and thread ends leave the function again as
        // exceptions and never come back as text.
        throw;
    } catch (const CaseFailure&) {
        throw;
    } catch (const CaseSkip&) {
        throw;
    } catch (platform::ThreadEndUnwind&) {
        throw;
    } catch (const std::exception& exception) {
        return std::string(exception.what());
    } catch (const char* text) {
        // A thrown null pointer counts as an empty text, since a std::string can't be made from
        // null.
        return std::string(text ? text : "");
    } catch (const std::string& text) {
        return text;
    } catch (std::string_view text) {
        return std::string(text);
    } catch (...) {
        return std::nullopt;
    }
}

// The type of the exception being handled as a failure names it: the text
// types by the names the source gives them, the rest as the runtime does.
std::string current_type_name() {
    try {
        throw;
    } catch (const std::string&) {
        return "std::string";
    } catch (std::string_view) {
        return "std::string_view";
    } catch (...) {
        return platform::current_exception_type_name();
    }
}

void fail(bool fatal, SourceLocation where, std::string message) {
    if (fatal) raise_failure(std::move(message), where);
    record_failure(std::move(message), where);
}

std::string current_exception_message(const char* expression_text, ThrowExpectation expected) {
    std::optional<std::string> text = current_text();
    std::string thrown = current_type_name();
    if (text) thrown += " with text " + quoted_form(*text);
    return throw_message(expression_text, expected, thrown);
}

}  // namespace

void fail_nothing_thrown(bool fatal, SourceLocation where, const char* expression_text, ThrowExpectation expected) {
    fail(fatal, where, throw_message(expression_text, expected, "nothing"));
}

void check_caught(bool fatal, SourceLocation where, const char* expression_text, ThrowExpectation expected,
                  bool type_matched) {
    // Lets a failed check and a thread's end go on before anything else.
    const std::optional<std::string> text = current_text();
    // An exception without text gives nullopt, which equals no expected text, not even an empty
    // one, so it fails whenever a text is expected.
    if (type_matched && !expected.nothing && (!expected.text || text == *expected.text)) return;
    fail(fatal, where, current_exception_message(expression_text, expected));
}

void check_throw(bool fatal, SourceLocation where, ThrowingCall expression, const char* expression_text,
                 ThrowExpectation expected) {
    try {
        expression.call(expression.body);
    } catch (...) {
        check_caught(fatal, where, expression_text, expected, true);
        return;
    }
    // Stands outside the try block, so that the failure it may raise does not pass through the
    // handler above.
    if (!expected.nothing) fail_nothing_thrown(fatal, where, expression_text, expected);
}

}  // namespace runner::engine
