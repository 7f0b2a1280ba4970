#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yop {

// Where yop keeps all of its state: VEK_HOME, else .vek in HOME; nothing when neither is set.
std::optional<std::filesystem::path> home_from_environment();

// Whether `id` can name a yop: not empty, no path separator, not "." or "..",
// and not starting with "-" so that it cannot be taken for an option.
bool is_valid_id(std::string_view id);

// The yops kept under a home, one directory each in yopery/:
//   yopery/ID/ready    present while the yop is up
//   yopery/ID/inbox/N  the N-th message delivered to it, after a "from: SENDER" line
// File system errors are raised as std::filesystem::filesystem_error.
class Yopery {
public:
    explicit Yopery(std::filesystem::path home);

    bool exists(std::string_view id) const;
    bool is_up(std::string_view id) const;
    // The ids of every yop, up or stopped, in ascending order.
    std::vector<std::string> ids() const;

    // Creates the yop if needed and marks it up.
    void set_up(std::string_view id);
    void stop(std::string_view id);
    void remove(std::string_view id);
    // Keeps `message` in the inbox of the existing yop `target`.
    void store_message(std::string_view target, std::string_view sender, std::string_view message);

private:
    std::filesystem::path directory_of(std::string_view id) const;
    std::filesystem::path root_;
};

}  // namespace yop
