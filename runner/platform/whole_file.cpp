#include "runner/platform/whole_file.hpp"

#include <system_error>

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
        if (IoStatus created = create_new_file(temporary, bytes); !created) {
            if (created.error().kind != IoErrorKind::AlreadyExists) {
                // Unless the name was taken, the file is this call's, perhaps partly written.
                remove_quietly(temporary);
                return created;
            }
            if (attempt == max_name_attempts) return created;
            continue;
        }
        IoStatus replaced = replace_file(temporary, path);
        if (!replaced) remove_quietly(temporary);
        return replaced;
    }
}

}  // namespace runner::platform
