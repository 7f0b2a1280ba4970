#pragma once

#include <string>

namespace runner::platform {

// The readable name of the type of the exception being handled, as the source
// spells it ("std::runtime_error", "int"); "unknown" outside a handler or when
// the type cannot be told. Call it only inside a catch block.
std::string current_exception_type_name();

}  // namespace runner::platform
