#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace runner::terminal {

// A terminal's capabilities, by name. Absent and cancelled capabilities are
// simply not there; only booleans that are true are kept.
struct TerminfoDescription {
    std::vector<std::string> names;  // the terminal's names, primary first
    std::set<std::string, std::less<>> booleans;
    std::map<std::string, std::int32_t, std::less<>> numbers;
    std::map<std::string, std::string, std::less<>> strings;

    bool has_boolean(std::string_view name) const { return booleans.find(name) != booleans.end(); }

    std::optional<std::int32_t> number(std::string_view name) const {
        auto found = numbers.find(name);
        if (found == numbers.end()) return std::nullopt;
        return found->second;
    }

    const std::string* string(std::string_view name) const {
        auto found = strings.find(name);
        return found == strings.end() ? nullptr : &found->second;
    }
};

}  // namespace runner::terminal
