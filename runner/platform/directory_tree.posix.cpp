#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/platform/directory_tree.hpp"

namespace runner::platform {
namespace {

constexpr mode_t owner_all = S_IRWXU;

// A directory being emptied: its open stream and its name in the parent.
struct OpenDirectory {
    DIR* stream = nullptr;
    std::string name;
};

// Opens the directory `name` in `parent` for reading and removing entries,
// giving its owner full permissions first; never follows a symbolic link.
DIR* open_for_removal(int parent, const char* name, const struct stat& status) {
    if ((status.st_mode & owner_all) != owner_all) ::fchmodat(parent, name, (status.st_mode | owner_all) & 07777, 0);
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* stream = ::fdopendir(fd);
    if (stream == nullptr) ::close(fd);
    return stream;
}

}  // namespace

void remove_tree(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return;
    if (!S_ISDIR(status.st_mode)) {
        ::unlink(path.c_str());
        return;
    }
    // Depth-first with an explicit stack of open directories, so that a deep
    // tree needs no deep call stack (cases may run on small stacks).
    std::vector<OpenDirectory> open;
    if (DIR* root = open_for_removal(AT_FDCWD, path.c_str(), status)) open.push_back({root, path.native()});
    while (!open.empty()) {
        OpenDirectory& top = open.back();
        const int fd = ::dirfd(top.stream);
        const dirent* entry = ::readdir(top.stream);
        if (entry == nullptr) {
            std::string name = std::move(top.name);
            ::closedir(top.stream);
            open.pop_back();
            if (open.empty())
                ::rmdir(name.c_str());
            else
                ::unlinkat(::dirfd(open.back().stream), name.c_str(), AT_REMOVEDIR);
            continue;
        }
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat entry_status {};
        if (::fstatat(fd, entry->d_name, &entry_status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(entry_status.st_mode)) {
            ::unlinkat(fd, entry->d_name, 0);
            continue;
        }
        if (DIR* child = open_for_removal(fd, entry->d_name, entry_status))
            open.push_back({child, std::string(name)});
    }
}

}  // namespace runner::platform
