#include <cxxabi.h>

#include <typeinfo>

#include "runner/platform/demangle.hpp"
#include "runner/platform/exception_type.hpp"

// Not a file per platform: GCC and Clang share the C++ ABI whose demangler
// this uses on every platform the runner builds for, mingw-w64 included.
namespace runner::platform {

std::string current_exception_type_name() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr ? demangled_name(type->name()) : std::string("unknown");
}

}  // namespace runner::platform
