#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>
#include <vector>

#include "runner/platform/directory_tree.hpp"
#include "runner/platform/path_text.hpp"

namespace runner::platform {
namespace {

// A read-only file or folder cannot be deleted: its owner gets write permission back first.
void make_writable(const std::wstring& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
}

// Removes one entry that is not a folder to descend into: a file, or a link
// (a folder link is removed as a folder, without touching what it points to).
void remove_entry(const std::wstring& path, DWORD attributes) {
    make_writable(path, attributes);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        ::RemoveDirectoryW(path.c_str());
    else
        ::DeleteFileW(path.c_str());
}

bool is_link(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// A folder still to empty, and whether its entries were already taken care of.
struct Pending {
    std::wstring path;
    bool emptied;
};

}  // namespace

void remove_tree(const std::filesystem::path& path) {
    // In the long form, so that entries deeper than 260 characters go too.
    const std::wstring root = long_path_form(path).native();
    DWORD root_attributes = ::GetFileAttributesW(root.c_str());
    if (root_attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((root_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || is_link(root_attributes)) {
        remove_entry(root, root_attributes);
        return;
    }
    // Depth first without recursion: cases may run on small stacks. A folder
    // is removed once everything in it was tried; what could not be removed
    // keeps it, and the rest goes on.
    std::vector<Pending> pending{{root, false}};
    while (!pending.empty()) {
        if (pending.back().emptied) {
            std::wstring folder = std::move(pending.back().path);
            pending.pop_back();
            make_writable(folder, ::GetFileAttributesW(folder.c_str()));
            ::RemoveDirectoryW(folder.c_str());
            continue;
        }
        pending.back().emptied = true;
        const std::wstring folder = pending.back().path;
        WIN32_FIND_DATAW found{};
        HANDLE search =
            ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring entry = folder + L"\\" + name;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !is_link(found.dwFileAttributes)) {
                make_writable(entry, found.dwFileAttributes);
                pending.push_back({std::move(entry), false});
            } else {
                remove_entry(entry, found.dwFileAttributes);
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
}

}  // namespace runner::platform
