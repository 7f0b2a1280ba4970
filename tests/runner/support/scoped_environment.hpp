#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace runner::test_support {

// Sets and unsets environment variables of this test process; when it ends,
// every variable it touched gets back the value it had before the first touch.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    // Sets `name` to `value`, or unsets it when `value` is nullopt.
    ScopedEnvironment(const std::string& name, const std::optional<std::string>& value) { set(name, value); }
    ~ScopedEnvironment() {
        // Newest first, so that a name touched twice ends with its first saved value.
        for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) apply(saved->first, saved->second);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Sets `name` to `value`, or unsets it when `value` is nullopt.
    void set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = ::getenv(name.c_str());
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }
    void unset(const std::string& name) { set(name, std::nullopt); }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace runner::test_support
