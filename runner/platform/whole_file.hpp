#pragma once

#include <filesystem>
#include <string_view>

#include "runner/platform/io_error.hpp"

namespace runner::platform {

// Puts a file holding exactly `bytes` at `path` in one step, so that `path`
// holds either what it held before or all of `bytes`, whatever happens
// meanwhile (a full disk, a killed process): the bytes go into a new file
// beside it under a hidden name (".<name>.tmp" and six random letters and
// digits), are flushed to the disk, and that file is then moved into the place
// of `path` (create_new_file, replace_file). Whatever `path` was, a symbolic
// link included, is replaced, never written through. A hidden name that is
// taken, by a file a crash left behind or another writer's, is drawn again a
// few times. On an error `path` is as it was and the temporary file made here
// is gone; a file this call did not make is never removed.
IoStatus save_whole_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace runner::platform
