#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace runner::platform {

// Where Windows finds a program given by a bare name: each folder of
// `search_path` (";"-separated, a folder may be wrapped in double quotes,
// empty entries are skipped) in order; in each, the name as it is when it
// has an extension, else the name with each extension of `extensions` (the
// PATHEXT value, ";"-separated, ".COM;.EXE;.BAT;.CMD" when unset) in order.
// The first candidate for which `is_file` holds wins; nothing when none does.
// Pure, so that the search is tested without a file system.
std::optional<std::wstring> find_program(std::wstring_view name, std::wstring_view search_path,
                                         std::optional<std::wstring_view> extensions,
                                         const std::function<bool(const std::wstring&)>& is_file);

}  // namespace runner::platform
