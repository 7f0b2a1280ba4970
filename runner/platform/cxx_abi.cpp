/*
 * Turns the C++ ABI's encoded names into readable ones; the exception query passes its type's name
 * through the same demangling.
 */
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "runner/platform/cxx_abi.hpp"

namespace runner::platform {

std::string demangled_name(const char* name) {
    int status = 0;
    // The demangler allocates its result with malloc, so std::free has to release it.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

std::string current_exception_type_name() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr ? demangled_name(type->name()) : std::string("unknown");
}

}  // namespace runner::platform
