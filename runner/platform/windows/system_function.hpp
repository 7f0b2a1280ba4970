#pragma once

// The system's own functions, reached past every module's import table. The
// runner's own writes to the console take this way: the program's import of
// WriteFile may have been pointed at a function that hands a write to the
// standard handles back to the runner (the capture of the print functions
// does that).
namespace runner::platform::windows {

// The function `name` as kernel32.dll exports it; null when it has none.
void* system_function(const char* name);

}  // namespace runner::platform::windows
