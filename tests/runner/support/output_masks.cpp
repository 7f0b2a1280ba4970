/*
 * Rewrites run-dependent text with regular expressions; each mask returns a new string and leaves
 * whatever its pattern does not match as it was.
 */
#include "tests/runner/support/output_masks.hpp"

#include <regex>

namespace runner::test_support {

std::string mask_times(const std::string& text) {
    std::string masked = std::regex_replace(text, std::regex(R"(finished in \d+\.\d\ds)"), "finished in T.TTs");
    return std::regex_replace(masked, std::regex(R"(<\d+\.\d\d\ds>)"), "<T.TTTs>");
}

std::string mask_thread_ids(const std::string& text) {
    return std::regex_replace(text, std::regex(R"(' \(\d+\) panicked at)"), "' (TID) panicked at");
}

// Separators are rewritten only inside a matched path, so backslashes elsewhere, such as JSON
// escapes, survive. `copied` marks the end of the last match: the gap before each match is
// appended verbatim, then the tail after the loop.
std::string mask_source_separators(const std::string& text) {
    static const std::regex path(R"(\b(tests|runner)((\\+)[A-Za-z0-9_]+)+\.(cpp|hpp)\b)");
    // A whole run of backslashes becomes one slash, so the doubled JSON form and the plain form
    // give the same result.
    static const std::regex separator(R"(\\+)");
    std::string masked;
    std::size_t copied = 0;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), path); match != std::sregex_iterator(); ++match) {
        masked.append(text, copied, static_cast<std::size_t>(match->position()) - copied);
        masked += std::regex_replace(match->str(), separator, "/");
        copied = static_cast<std::size_t>(match->position() + match->length());
    }
    masked.append(text, copied);
    return masked;
}

std::string mask_varying(const std::string& text) { return mask_thread_ids(mask_times(text)); }

std::string mask_exec_times(const std::string& text) {
    return std::regex_replace(text, std::regex(R"("exec_time": [0-9.e+-]+)"), "\"exec_time\": T");
}

}  // namespace runner::test_support
