/*
 * Joins each folder with the name and each suffix, and returns the first path that the caller's
 * is_file accepts. The suffixes are settled before the folders are walked, so folder order
 * outranks extension order: tool.CMD in the first folder beats tool.EXE in the second. split cuts
 * both lists into views, so no text is copied until a path is built.
 */
#include "runner/platform/program_search.hpp"

#include <vector>

namespace runner::platform {
namespace {

// Empty parts are kept, so callers must drop them: "a;;b" gives three parts, an empty list one.
std::vector<std::wstring_view> split(std::wstring_view list) {
    std::vector<std::wstring_view> parts;
    for (;;) {
        std::size_t end = list.find(L';');
        parts.push_back(list.substr(0, end));
        if (end == std::wstring_view::npos) return parts;
        list.remove_prefix(end + 1);
    }
}

bool has_extension(std::wstring_view name) {
    std::size_t dot = name.rfind(L'.');
    // A leading dot names a file, not an extension, as in ".profile".
    return dot != std::wstring_view::npos && dot != 0;
}

}  // namespace

std::optional<std::wstring> find_program(std::wstring_view name, std::wstring_view search_path,
                                         std::optional<std::wstring_view> extensions,
                                         const std::function<bool(const std::wstring&)>& is_file) {
    std::vector<std::wstring_view> suffixes;
    if (has_extension(name)) {
        suffixes.push_back(L"");
    } else {
        for (std::wstring_view extension : split(extensions.value_or(L".COM;.EXE;.BAT;.CMD")))
            if (!extension.empty()) suffixes.push_back(extension);
    }
    for (std::wstring_view folder : split(search_path)) {
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        // Also guards base.back() below, which needs a non-empty string.
        if (folder.empty()) continue;
        std::wstring base(folder);
        if (base.back() != L'\\' && base.back() != L'/') base += L'\\';
        base += name;
        for (std::wstring_view suffix : suffixes) {
            std::wstring candidate = base + std::wstring(suffix);
            if (is_file(candidate)) return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace runner::platform
