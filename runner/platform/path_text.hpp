#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace runner::platform {

// The runner's text is UTF-8; a path holds the system's own form of a name
// (bytes on POSIX, UTF-16 on Windows). These convert between the two
// explicitly, never through a code page of the locale.

// The path that UTF-8 `text` names. On POSIX the same bytes; on Windows each
// ill-formed sequence becomes U+FFFD.
std::filesystem::path path_from_utf8(std::string_view text);

// The path's name as UTF-8 text. On POSIX the same bytes (which need not be
// UTF-8); on Windows each unpaired surrogate becomes U+FFFD.
std::string path_to_utf8(const std::filesystem::path& path);

// A form of `path` that the system takes at any length. On Windows the
// absolute path with the "\\?\" prefix ("\\?\UNC\" for a share), in which
// a name may exceed the 260 characters of the usual form; a path that has
// a prefix already, or cannot be made absolute, stays as it is. Elsewhere
// `path` itself.
std::filesystem::path long_path_form(const std::filesystem::path& path);

}  // namespace runner::platform
