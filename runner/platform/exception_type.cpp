#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "runner/platform/exception_type.hpp"

// Not a file per platform: GCC and Clang share the C++ ABI whose demangler
// this uses on every platform the runner builds for, mingw-w64 included.
namespace runner::platform {
namespace {

std::string demangled(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace

std::string current_exception_type_name() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr ? demangled(type->name()) : std::string("unknown");
}

}  // namespace runner::platform
