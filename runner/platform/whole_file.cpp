#include "runner/platform/whole_file.hpp"

#include <system_error>

#include "runner/platform/abandonment.hpp"
#include "runner/platform/file_contents.hpp"
#include "runner/platform/path_text.hpp"
#include "runner/platform/random_name.hpp"

namespace runner::platform {
namespace {

// Taken names in a row before giving up: with 62^6 names to draw from, this
// many are taken only where something keeps making them.
constexpr int max_name_attempts = 8;

std::filesystem::path temporary_beside(const std::filesystem::path& file) {
    std::filesystem::path name = path_from_utf8(".");
    name += file.filename();
    name += path_from_utf8(".tmp" + random_alphanumerics(6));
    return file.parent_path() / name;
}

void remove_quietly(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace

IoStatus save_whole_file(const std::filesystem::path& path, std::string_view bytes) {
    for (int attempt = 1;; ++attempt) {
        const std::filesystem::path temporary = temporary_beside(path);
        // Registered before it is made, so that a run that ends before it
        // is moved into place (interrupted, killed) leaves it to whoever
        // cleans up after the run.
        AbandonUndo leftover = abandon_safe([&] {
            return AbandonUndo([temporary] { remove_quietly(temporary); }, Leftover::directory_tree(temporary));
        });
        auto unregister = [&] { abandon_safe([&] { leftover.reset(); }); };
        if (IoStatus created = create_new_file(temporary, bytes); !created) {
            if (created.error().kind != IoErrorKind::AlreadyExists) {
                // Unless the name was taken, the file is this call's, perhaps partly written.
                abandon_safe([&] {
                    remove_quietly(temporary);
                    leftover.reset();
                });
                return created;
            }
            unregister();
            if (attempt == max_name_attempts) return created;
            continue;
        }
        IoStatus replaced = replace_file(temporary, path);
        abandon_safe([&] {
            if (!replaced) remove_quietly(temporary);
            leftover.reset();
        });
        return replaced;
    }
}

}  // namespace runner::platform
