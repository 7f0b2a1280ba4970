#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/terminal/terminfo_description.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::terminal {

// What the search for a terminal description depends on.
struct TerminfoLocations {
    std::optional<std::string> terminfo{};       // TERMINFO
    std::optional<std::string> terminfo_dirs{};  // TERMINFO_DIRS
    std::optional<std::string> home{};           // the user's home directory
};

// The directories to search, in order: TERMINFO; then either the entries of
// TERMINFO_DIRS (an empty entry standing for /usr/share/terminfo) or, when
// that is unset, ~/.terminfo and the system's fixed directories.
std::vector<std::string> terminfo_directories(const TerminfoLocations& locations);

// The description file of terminal `name`: in the first existing directory
// that has it, DIR/c/name, else DIR/hh/name, where c is the name's first
// character and hh its code in lowercase hexadecimal. A name that is empty or
// holds a "/" has no file, so that a terminal name never leads outside the
// directories.
std::optional<std::filesystem::path> find_terminfo_file(std::string_view name,
                                                        const std::vector<std::string>& directories);

// Reads and parses a description file. Files larger than any real
// description are refused unread, so that a name that leads to a device
// cannot make the reader wait or fill memory.
Result<TerminfoDescription, std::string> read_terminfo_file(const std::filesystem::path& path);

}  // namespace runner::terminal
