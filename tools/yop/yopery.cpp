/*
 * Keeps all state as directories and files under one root, with no copy in memory, so each query
 * reads the disk afresh. Setting up creates a directory and its ready file, stopping deletes just
 * that file, and removing deletes the whole tree, inbox included.
 */
#include "tools/yop/yopery.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "tools/yop/path_variable.hpp"

namespace yop {
namespace {

void write_file(const std::filesystem::path& path, std::string_view content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so the check below also catches errors that appear only then, as
    // well as a failed open.
    file.close();
    if (!file) throw std::filesystem::filesystem_error("cannot write", path, std::make_error_code(std::errc::io_error));
}

}  // namespace

std::optional<std::filesystem::path> home_from_environment() {
    if (auto vek_home = path_variable("VEK_HOME")) return vek_home;
    if (auto home = path_variable("HOME")) return *home / ".vek";
    return std::nullopt;
}

bool is_valid_id(std::string_view id) {
    return !id.empty() && id != "." && id != ".." && id.front() != '-' && id.find('/') == std::string_view::npos &&
           id.find('\\') == std::string_view::npos;
}

Yopery::Yopery(std::filesystem::path home) : root_(std::move(home) / "yopery") {}

std::filesystem::path Yopery::directory_of(std::string_view id) const { return root_ / std::string(id); }

bool Yopery::exists(std::string_view id) const { return std::filesystem::is_directory(directory_of(id)); }

bool Yopery::is_up(std::string_view id) const { return std::filesystem::exists(directory_of(id) / "ready"); }

std::vector<std::string> Yopery::ids() const {
    std::vector<std::string> ids;
    // Until something creates the root the result is empty; directory_iterator would throw on a
    // missing directory.
    if (!std::filesystem::is_directory(root_)) return ids;
    for (const auto& entry : std::filesystem::directory_iterator(root_))
        if (entry.is_directory()) ids.push_back(entry.path().filename().string());
    std::sort(ids.begin(), ids.end());
    return ids;
}

void Yopery::set_up(std::string_view id) {
    // Must come before the write, since ofstream creates no directories. An existing directory is
    // no error, so a repeated call keeps the inbox.
    std::filesystem::create_directories(directory_of(id));
    write_file(directory_of(id) / "ready", "");
}

// Removing a missing file is no error, so a second stop does nothing.
void Yopery::stop(std::string_view id) { std::filesystem::remove(directory_of(id) / "ready"); }

void Yopery::remove(std::string_view id) { std::filesystem::remove_all(directory_of(id)); }

void Yopery::store_message(std::string_view target, std::string_view sender, std::string_view message) {
    std::filesystem::path inbox = directory_of(target) / "inbox";
    // The first message creates the inbox, which the iterator below needs.
    std::filesystem::create_directories(inbox);
    // Numbered from 1 in delivery order; nothing ever removes a single message.
    auto count = std::distance(std::filesystem::directory_iterator(inbox), std::filesystem::directory_iterator());
    // With files 1 and 2 present the count is 2, so this message becomes 3.
    write_file(inbox / std::to_string(count + 1), "from: " + std::string(sender) + "\n" + std::string(message));
}

}  // namespace yop
