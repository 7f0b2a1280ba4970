/*
 * Runs a type-erased writer on a string stream and returns the text written.
 */
#include "runner/vocabulary/value_form.hpp"

#include <sstream>

namespace runner {

std::string streamed_text(void (*write)(std::ostream& out, const void* value), const void* value) {
    std::ostringstream out;
    write(out, value);
    return std::move(out).str();
}

}  // namespace runner
