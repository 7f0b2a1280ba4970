#pragma once

#include <cxxabi.h>

#include <string>

// What the C++ runtime tells about names and exceptions. Not a file per
// platform: GCC and Clang share this C++ ABI on every platform the runner
// builds for, mingw-w64 included.
namespace runner::platform {

// The readable form of a symbol or type name as the compiler records it
// ("runner::engine::raise_failure(...)", "int"); the name itself when it is
// not a mangled name.
std::string demangled_name(const char* name);

// The readable name of the type of the exception being handled, as the source
// spells it ("std::runtime_error", "int"); "unknown" outside a handler or when
// the type cannot be told. Call it only inside a catch block.
std::string current_exception_type_name();

// The unwinding that ends a thread from inside it (pthread_exit, a
// cancellation). A handler that catches everything must let it through:
// catch it first and rethrow it, or the C library aborts the process.
using ThreadEndUnwind = abi::__forced_unwind;

}  // namespace runner::platform
