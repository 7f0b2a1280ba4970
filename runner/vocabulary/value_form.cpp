#include "runner/vocabulary/value_form.hpp"

#include <sstream>
#include <string_view>

namespace runner {

std::string streamed_text(void (*write)(std::ostream& out, const void* value), const void* value) {
    std::ostringstream out;
    write(out, value);
    return std::move(out).str();
}

std::string placeholder_form(const char* signature) {
    // GCC writes "... [with T = name]", Clang "... [T = name]": the name runs
    // from the first "T = " to the closing bracket, which ends the signature.
    const std::string_view text(signature);
    constexpr std::string_view marker = "T = ";
    const std::size_t start = text.find(marker);
    if (start == std::string_view::npos || text.back() != ']') return "<a value without a form>";
    const std::string_view name = text.substr(start + marker.size(), text.size() - 1 - start - marker.size());
    if (name == "std::nullopt_t") return "nullopt";
    return "<" + std::string(name) + ">";
}

}  // namespace runner
