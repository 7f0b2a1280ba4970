/*
 * Asks the C++ runtime for the type of the exception being handled and passes its mangled name to
 * demangled_name.
 */
#include <cxxabi.h>

#include <typeinfo>

#include "runner/platform/demangle.hpp"
#include "runner/platform/exception_type.hpp"

namespace runner::platform {

std::string current_exception_type_name() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr ? demangled_name(type->name()) : std::string("unknown");
}

}  // namespace runner::platform
