#pragma once

#include <string>

namespace runner::test_support {

// Replaces what varies between runs, so whole outputs can be compared.

// "finished in 0.12s" -> "finished in T.TTs"; "<0.123s>" -> "<T.TTTs>".
std::string mask_times(const std::string& text);

// "' (12345) panicked at" -> "' (TID) panicked at".
std::string mask_thread_ids(const std::string& text);

// "tests\\runner\\x.cpp" (as JSON writes it) and "tests\runner\x.cpp" -> "tests/runner/x.cpp":
// Windows builds name the project's source files with backslashes, where the
// expected files, shared with Linux, have slashes. Only paths of the
// project's own files that start at tests/ or runner/ are touched.
std::string mask_source_separators(const std::string& text);

// Both of the first two.
std::string mask_varying(const std::string& text);

// The JSON summary's run time: "\"exec_time\": 0.0123" -> "\"exec_time\": T".
std::string mask_exec_times(const std::string& text);

}  // namespace runner::test_support
