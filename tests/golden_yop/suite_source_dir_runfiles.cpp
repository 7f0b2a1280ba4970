#include "tests/golden_yop/suite_source_dir.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "runner/platform/environment.hpp"

namespace golden {
namespace {

// Bazel hands a test its data files in the runfiles folder: the workspace's
// files lie below TEST_SRCDIR/TEST_WORKSPACE, and `bazel run` starts the
// program in that folder itself. Without either the suite cannot find its
// golden files: every case that needs them fails with this message.
std::filesystem::path runfiles_project_folder() {
    std::optional<std::string> root = runner::platform::env_text("TEST_SRCDIR");
    std::optional<std::string> workspace = runner::platform::env_text("TEST_WORKSPACE");
    std::error_code error;
    std::filesystem::path folder =
        root && workspace ? std::filesystem::path(*root) / *workspace : std::filesystem::current_path(error);
    if (!error) folder = std::filesystem::absolute(folder, error);
    if (error || !std::filesystem::is_directory(folder / "tests" / "golden" / "yop", error)) {
        throw std::runtime_error(
            "the golden suite finds no runfiles folder holding tests/golden/yop; start it with bazel test or bazel "
            "run");
    }
    return folder;
}

}  // namespace

// The Bazel build's counterpart of suite_source_dir.cpp: the project folder
// is the suite's runfiles folder, found once.
std::filesystem::path suite_source_dir() {
    static const std::filesystem::path folder = runfiles_project_folder();
    return folder;
}

}  // namespace golden
