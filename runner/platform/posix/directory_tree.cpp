#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runner/platform/directory_tree.hpp"

namespace runner::platform {
namespace {

constexpr mode_t owner_all = S_IRWXU;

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

// The same directory as `status` describes, opened as `..` from `child`.
DIR* open_parent(DIR* child, const struct stat& status) {
    int fd = ::openat(::dirfd(child), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat reopened {};
    DIR* stream = nullptr;
    if (::fstat(fd, &reopened) == 0 && reopened.st_dev == status.st_dev && reopened.st_ino == status.st_ino)
        stream = ::fdopendir(fd);
    if (stream == nullptr) ::close(fd);
    return stream;
}

// A directory on the way from the root of the tree to the one being emptied.
struct Level {
    std::string name;  // in its parent
    struct stat status {};
    std::set<std::string> left;  // entries that could not be removed
};

}  // namespace

void remove_tree(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return;
    if (!S_ISDIR(status.st_mode)) {
        ::unlink(path.c_str());
        return;
    }
    // Depth-first without recursion, so that a deep tree needs no deep call
    // stack (cases may run on small stacks), and with only the directory
    // being emptied open, so that a tree deeper than the process may have
    // descriptors is removed all the same. Going down closes the parent;
    // coming back reopens it as `..`, checked to be the directory left, and
    // reads it again from its start.
    DIR* current = open_for_removal(AT_FDCWD, path.c_str(), status);
    if (current == nullptr) return;
    std::vector<Level> levels;
    levels.push_back({path.native(), {}, {}});
    if (::fstat(::dirfd(current), &levels.back().status) != 0) {
        ::closedir(current);
        return;
    }
    while (current != nullptr) {
        const int fd = ::dirfd(current);
        const dirent* entry = ::readdir(current);
        if (entry == nullptr) {
            if (levels.size() == 1) {
                ::closedir(current);
                ::rmdir(path.c_str());
                return;
            }
            DIR* parent = open_parent(current, levels[levels.size() - 2].status);
            ::closedir(current);
            current = parent;
            std::string name = std::move(levels.back().name);
            levels.pop_back();
            if (current != nullptr && ::unlinkat(::dirfd(current), name.c_str(), AT_REMOVEDIR) != 0)
                levels.back().left.insert(std::move(name));
            continue;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || levels.back().left.count(std::string(name)) != 0) continue;
        struct stat entry_status {};
        if (::fstatat(fd, entry->d_name, &entry_status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(entry_status.st_mode)) {
            if (::unlinkat(fd, entry->d_name, 0) != 0) levels.back().left.emplace(name);
            continue;
        }
        DIR* child = open_for_removal(fd, entry->d_name, entry_status);
        if (child == nullptr) {
            levels.back().left.emplace(name);
            continue;
        }
        Level level{std::string(name), {}, {}};
        ::closedir(current);
        current = child;
        if (::fstat(::dirfd(current), &level.status) != 0) break;
        levels.push_back(std::move(level));
    }
    if (current != nullptr) ::closedir(current);
}

}  // namespace runner::platform
