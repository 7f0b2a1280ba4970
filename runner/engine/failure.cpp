#include "runner/engine/failure.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "runner/engine/failure_text.hpp"

namespace runner::engine {
namespace {

// The check's file with the build platform's separator: a cross compiler
// names it in the host's form.
std::string check_location(const std::source_location& where) {
    return location_text(std::filesystem::path(where.file_name()).make_preferred().string(), where.line(),
                         where.column());
}

}  // namespace

void raise_failure(std::string message, std::source_location where) {
    write_failure_text(message, check_location(where));
    throw CaseFailure{std::move(message), where};
}

void raise_fatal(std::string message, std::source_location where) {
    write_failure_text(message, check_location(where));
    std::cout.flush();
    std::fflush(nullptr);
    // Case threads may still be running; leave without destroying statics under them.
    std::_Exit(101);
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
