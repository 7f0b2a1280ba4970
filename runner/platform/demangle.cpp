#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "runner/platform/demangle.hpp"

// Not a file per platform: mingw-w64 shares the C++ ABI whose demangler this uses.
namespace runner::platform {

std::string demangled_name(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                        &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

}  // namespace runner::platform
