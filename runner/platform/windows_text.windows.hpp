#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text crosses the Windows API as UTF-16 and the rest of the runner as UTF-8;
// only the Windows implementation files convert between the two.
namespace runner::platform::windows {

// `utf8` as UTF-16; each ill-formed sequence becomes U+FFFD.
std::wstring to_wide(std::string_view utf8);

// `wide` as UTF-8; each unpaired surrogate becomes U+FFFD.
std::string to_utf8_lossy(std::wstring_view wide);

// `wide` as UTF-8, or nothing when it holds an unpaired surrogate.
std::optional<std::string> to_utf8(std::wstring_view wide);

}  // namespace runner::platform::windows
