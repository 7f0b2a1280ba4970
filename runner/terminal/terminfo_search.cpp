/*
 * Finds the compiled description of a terminal on disk and reads it. The work is split into calls
 * whose results feed each other: terminfo_directories gives the ordered list, find_terminfo_file
 * picks the first match in it, and read_terminfo_file loads that path and hands the bytes to
 * parse_terminfo. No state is kept between them, and the user's settings enter only through
 * TerminfoLocations.
 */
#include "runner/terminal/terminfo_search.hpp"

#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

#include "runner/platform/path_text.hpp"
#include "runner/terminal/terminfo_parser.hpp"
#include "runner/vocabulary/utf8.hpp"

namespace runner::terminal {
namespace {

constexpr std::string_view default_directory = "/usr/share/terminfo";
constexpr std::uintmax_t max_description_size = 1024 * 1024;

// The first character of `name` as its bytes and its code point; a name that
// does not start with well-formed UTF-8 uses its first byte for both.
struct FirstCharacter {
    std::string_view bytes;
    std::uint32_t code;
};

// The name must not be empty, since name[0] is read; find_terminfo_file checks that first. For
// "xterm" the result is "x" and 0x78. The bytes are a view into name.
FirstCharacter first_character(std::string_view name) {
    const Utf8Character character = decode_utf8(name);
    if (!character.well_formed) return {name.substr(0, 1), static_cast<unsigned char>(name[0])};
    return {name.substr(0, character.length), character.code_point};
}

// Gives no prefix and no leading zeros, so 0x78 becomes "78". A 32-bit code has at most 8 digits,
// so the buffer always suffices.
std::string lowercase_hex(std::uint32_t code) {
    char text[16];
    auto result = std::to_chars(text, text + sizeof text, code, 16);
    return std::string(text, result.ptr);
}

// The error_code overload makes a missing or unreachable path count as "no file" instead of
// throwing.
bool is_existing_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::vector<std::string> terminfo_directories(const TerminfoLocations& locations) {
    std::vector<std::string> directories;
    if (locations.terminfo) directories.push_back(*locations.terminfo);
    if (locations.terminfo_dirs) {
        std::string_view entries = *locations.terminfo_dirs;
        // "/a::/b" gives /a, the default directory and /b. A variable that is set but empty gives
        // just the default directory.
        for (;;) {
            std::size_t colon = entries.find(':');
            std::string_view entry = entries.substr(0, colon);
            directories.emplace_back(entry.empty() ? default_directory : entry);
            if (colon == std::string_view::npos) break;
            entries.remove_prefix(colon + 1);
        }
        return directories;
    }
    if (locations.home)
        directories.push_back(platform::path_to_utf8(platform::path_from_utf8(*locations.home) / ".terminfo"));
    for (std::string_view fixed :
         {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/boot/system/data/terminfo"})
        directories.emplace_back(fixed);
    return directories;
}

std::optional<std::filesystem::path> find_terminfo_file(std::string_view name,
                                                        const std::vector<std::string>& directories) {
    // A name starting with "/" would also replace the directory when the paths are joined below.
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    FirstCharacter first = first_character(name);
    for (const std::string& directory : directories) {
        std::error_code error;
        if (!std::filesystem::is_directory(platform::path_from_utf8(directory), error)) continue;
        std::filesystem::path by_character = platform::path_from_utf8(directory) / first.bytes / name;
        if (is_existing_file(by_character)) return by_character;
        std::filesystem::path by_code = platform::path_from_utf8(directory) / lowercase_hex(first.code) / name;
        if (is_existing_file(by_code)) return by_code;
    }
    return std::nullopt;
}

Result<TerminfoDescription, std::string> read_terminfo_file(const std::filesystem::path& path) {
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return Err{platform::path_to_utf8(path) + ": " + error.message()};
    if (size > max_description_size)
        return Err{platform::path_to_utf8(path) + ": too large for a terminal description"};

    std::ifstream file(path, std::ios::binary);
    if (!file) return Err{platform::path_to_utf8(path) + ": cannot be opened"};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A short read sets eofbit and failbit but not badbit, so only bad() below is treated as a
    // read error.
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The file may have shrunk since its size was taken; parse what was there.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (file.bad()) return Err{platform::path_to_utf8(path) + ": cannot be read"};

    auto description = parse_terminfo(bytes);
    if (!description) return Err{platform::path_to_utf8(path) + ": " + description.error()};
    return description;
}

}  // namespace runner::terminal
