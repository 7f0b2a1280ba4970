#pragma once

#include <string>

namespace runner::test_support {

// Replaces what varies between runs, so whole outputs can be compared.

// "finished in 0.12s" -> "finished in T.TTs"; "<0.123s>" -> "<T.TTTs>".
std::string mask_times(const std::string& text);

// "' (12345) panicked at" -> "' (TID) panicked at".
std::string mask_thread_ids(const std::string& text);

// Both of the above.
std::string mask_varying(const std::string& text);

// The JSON summary's run time: "\"exec_time\": 0.0123" -> "\"exec_time\": T".
std::string mask_exec_times(const std::string& text);

}  // namespace runner::test_support
