#pragma once

#include <string>
#include <string_view>

#include "runner/vocabulary/source_location.hpp"

namespace runner::engine {

// Writes the text of a raised failure: a line feed, the line naming the
// thread, its kernel id and `location` ("file:line:col"), the message, and on
// the process's first failure a note about TEST_BACKTRACE (or a backtrace when
// that variable asks for one). Goes to the calling thread's capture buffer
// when it has one, else to standard error.
void write_failure_text(std::string_view message, std::string_view location);

// "file:line:col".
std::string location_text(std::string_view file, unsigned long long line, unsigned long long column);

// The location_text of a check, its file written with the build platform's
// separator (tests\golden_yop.cpp on Windows): a cross compiler names the
// file in the host's form.
std::string check_location_text(const SourceLocation& where);

}  // namespace runner::engine
