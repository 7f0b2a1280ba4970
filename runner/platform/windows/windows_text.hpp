#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text crosses the Windows API as UTF-16 and the rest of the runner as UTF-8;
// only the Windows implementation files convert between the two.
namespace runner::platform::windows {

// `utf8` as UTF-16; each ill-formed sequence becomes U+FFFD.
std::wstring to_wide(std::string_view utf8);

// `bytes` as UTF-16 where each byte of an ill-formed sequence becomes the
// unpaired surrogate U+DC00 + byte: text that is not UTF-8 stays text that is
// not Unicode on the other side, instead of turning into a valid one.
std::wstring to_wide_escaping(std::string_view bytes);

// `wide` as UTF-8; each unpaired surrogate becomes U+FFFD.
std::string to_utf8_lossy(std::wstring_view wide);

// `wide` as UTF-8, or nothing when it holds an unpaired surrogate.
std::optional<std::string> to_utf8(std::wstring_view wide);

}  // namespace runner::platform::windows
