#include "tests/golden_yop/suite_source_dir.hpp"

#include "runner/platform/path_text.hpp"

namespace golden {

// SUITE_SOURCE_DIR comes from the build: each suite executable is built for one project folder.
std::filesystem::path suite_source_dir() { return runner::platform::path_from_utf8(SUITE_SOURCE_DIR); }

}  // namespace golden
