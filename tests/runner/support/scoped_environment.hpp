#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace runner::test_support {

// This process's own environment, as the runner reads it. Bytes that are not
// UTF-8 stay a value that is not Unicode on Windows too (see process.hpp).
std::optional<std::string> environment_variable(const std::string& name);
void set_environment_variable(const std::string& name, const std::optional<std::string>& value);

// Sets and unsets environment variables of this test process; when it ends,
// every variable it touched gets back the value it had before the first touch.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    // Sets `name` to `value`, or unsets it when `value` is nullopt.
    ScopedEnvironment(const std::string& name, const std::optional<std::string>& value) { set(name, value); }
    ~ScopedEnvironment() {
        // Newest first, so that a name touched twice ends with its first saved value.
        for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved)
            set_environment_variable(saved->first, saved->second);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Sets `name` to `value`, or unsets it when `value` is nullopt.
    void set(const std::string& name, const std::optional<std::string>& value) {
        saved_.emplace_back(name, environment_variable(name));
        set_environment_variable(name, value);
    }
    void unset(const std::string& name) { set(name, std::nullopt); }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace runner::test_support
