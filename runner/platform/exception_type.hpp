#pragma once

#include <cxxabi.h>

#include <string>

namespace runner::platform {

// The readable name of the type of the exception being handled, as the source
// spells it ("std::runtime_error", "int"); "unknown" outside a handler or when
// the type cannot be told. Call it only inside a catch block.
std::string current_exception_type_name();

// The unwinding that ends a thread from inside it (pthread_exit, a
// cancellation). A handler that catches everything must let it through:
// catch it first and rethrow it, or the C library aborts the process.
using ThreadEndUnwind = abi::__forced_unwind;

}  // namespace runner::platform
