#pragma once

#include <string>
#include <vector>

namespace runner::platform {

// The process's arguments as UTF-8 text, program path first. `argc` and
// `argv` are main's; where the system keeps the command line in a wider form
// than main is given (Windows passes main the ANSI code page's rendering of a
// UTF-16 command line), that form is read instead.
std::vector<std::string> process_arguments(int argc, char** argv);

}  // namespace runner::platform
