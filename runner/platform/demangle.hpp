#pragma once

#include <string>

namespace runner::platform {

// The readable form of a symbol or type name as the compiler records it
// ("runner::engine::raise_failure(...)", "int"); the name itself when it is
// not a mangled name.
std::string demangled_name(const char* name);

}  // namespace runner::platform
