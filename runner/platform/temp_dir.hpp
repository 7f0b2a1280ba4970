#pragma once

#include <filesystem>

#include "runner/platform/io_error.hpp"

namespace runner::platform {

// The system's directory for temporary files: on POSIX TMPDIR when it is set
// and not empty, else /tmp; on Windows the one GetTempPathW reports (TMP,
// TEMP, USERPROFILE, else the Windows folder). Read on every call; whether it
// exists is not checked.
std::filesystem::path system_temp_dir();

// Where a run makes its temporary folders: TEST_TMPDIR when it is set and not
// empty (a build system that runs the program hands it its own folder there),
// else system_temp_dir(). Read on every call.
std::filesystem::path run_temp_dir();

// Creates the single directory `path`; its parent must exist. An existing
// entry of that name is an error of kind AlreadyExists.
IoStatus create_directory(const std::filesystem::path& path);

}  // namespace runner::platform
