#pragma once

#include <string>
#include <string_view>

namespace runner::report {

// `bytes` escaped for the inside of a JSON string, byte by byte: quote and
// backslash get a backslash, \b \t \n \f \r their short forms, every other
// control byte and DEL \u00xx in lowercase hex. All other bytes are copied, so
// non-ASCII text passes through as it is.
std::string escape_json(std::string_view bytes);

// A whole JSON string value (quotes included) holding `text`. Ill-formed UTF-8
// in `text` becomes U+FFFD first: case names and captured output are arbitrary
// bytes, and a JSON text that is not UTF-8 is rejected by strict readers.
std::string json_string(std::string_view text);

}  // namespace runner::report
