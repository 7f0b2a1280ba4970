/*
 * Finds the user's home directory: a non-empty HOME wins, then the password database's entry for
 * the real user id; nullopt when neither gives one.
 */
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "runner/platform/environment.hpp"
#include "runner/platform/user_home.hpp"

namespace runner::platform {
namespace {

std::optional<std::string> password_database_home() {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the entry did not fit: the buffer doubles, 1024 to 2048 and so on, and from
        // 1 MiB up the error gives nullopt.
        if (error == ERANGE && buffer.size() < 1024 * 1024) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') return std::nullopt;
        // Copied, since pw_dir points into the local buffer.
        return std::string(found->pw_dir);
    }
}

}  // namespace

std::optional<std::string> user_home_directory() {
    // An empty HOME would make every path under it relative to the current directory.
    std::optional<std::string> home = env_text("HOME");
    if (home && !home->empty()) return home;
    return password_database_home();
}

}  // namespace runner::platform
