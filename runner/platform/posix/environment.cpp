#include <dlfcn.h>
#include <unistd.h>
#include <atomic>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include "runner/platform/environment.hpp"
#include "runner/platform/posix/environment_lock.hpp"
#include "runner/platform/posix/next_definition.hpp"
#include "runner/vocabulary/utf8.hpp"

namespace runner::platform {

namespace posix {

std::shared_mutex& environment_lock() {
    // Never destroyed: cases may change the environment until the process ends.
    static auto* const lock = new std::shared_mutex;
    return *lock;
}

}  // namespace posix

std::optional<std::string> env_text(std::string_view name) {
    std::string text;
    {
        std::shared_lock unchanged(posix::environment_lock());
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        text = value;
    }
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

}  // namespace runner::platform

namespace {

// The process whose threads share the lock; a child forked without exec
// changes its own environment without it, since a thread of its parent may
// have held the lock at the fork.
std::atomic<pid_t> locking_process{::getpid()};

template <class Function>
Function* next_definition(const char* name) {
    return reinterpret_cast<Function*>(runner::platform::posix::next_definition_of(name));
}

// Calls the C library's `change` under the environment lock.
template <class Change>
int changed_environment(Change&& change) {
    if (::getpid() != locking_process.load(std::memory_order_relaxed)) return change();
    std::unique_lock exclusive(runner::platform::posix::environment_lock());
    return change();
}

}  // namespace

extern "C" {

int setenv(const char* name, const char* value, int overwrite) {
    static auto* const next = next_definition<decltype(setenv)>("setenv");
    return changed_environment([&] { return next(name, value, overwrite); });
}

int unsetenv(const char* name) {
    static auto* const next = next_definition<decltype(unsetenv)>("unsetenv");
    return changed_environment([&] { return next(name); });
}

int putenv(char* entry) {
    static auto* const next = next_definition<decltype(putenv)>("putenv");
    return changed_environment([&] { return next(entry); });
}

int clearenv() {
    static auto* const next = next_definition<decltype(clearenv)>("clearenv");
    return changed_environment([&] { return next(); });
}

}  // extern "C"

void runner::platform::posix::lock_environment_changes_here() { locking_process.store(::getpid()); }
