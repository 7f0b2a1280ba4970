#pragma once

// Recording the tool's answers in the golden files, for a developer who
// changed the tool on purpose and reviews the result with git diff.

#include <cstdint>
#include <string_view>

#include "runner/vocabulary/debug_form.hpp"

namespace golden {

// Whether GOLDEN_UPDATE=1 asks the cases to record instead of compare. Read
// anew on every call.
bool golden_update_requested();

// Writes `observed` and a line break into the ".exitcode" file of `key`,
// unless the file already holds that exit code; names a rewritten file on
// standard error. A file that cannot be written fails the case.
void record_exit_code(std::string_view key, std::int32_t observed);

// Writes `observed` into the ".stdout" file of `key` unless it holds exactly
// those bytes; names a rewritten file on standard error.
void record_stdout(std::string_view key, const runner::Bytes& observed);

}  // namespace golden
