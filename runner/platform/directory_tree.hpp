#pragma once

#include <filesystem>

namespace runner::platform {

// Removes `path` and, when it is a directory, everything inside it, as far
// as it can; errors are not reported. Directories whose permissions would
// stop the removal (no write or search permission for their owner) get them
// back on the way down. Symbolic links are removed, never followed, so
// nothing outside the tree is touched.
void remove_tree(const std::filesystem::path& path);

}  // namespace runner::platform
