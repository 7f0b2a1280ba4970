#include <filesystem>
#include <system_error>
#include <vector>

#include "runner/platform/directory_tree.hpp"

namespace runner::platform {

void remove_tree(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A read-only file cannot be deleted on Windows: give every entry its
    // owner's write permission back first. The iterator does not follow
    // directory links, so nothing outside the tree is touched.
    std::vector<fs::path> entries;
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (!it->is_symlink(error)) entries.push_back(it->path());
    }
    for (const fs::path& entry : entries) fs::permissions(entry, fs::perms::owner_write, fs::perm_options::add, error);
    fs::remove_all(path, error);
}

}  // namespace runner::platform
