#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace runner_tests {

// What a finished child process left behind.
struct ChildRun {
    int exit_status = -1;  // -1 when the child ended by a signal
    std::string out;
    std::string err;
};

// Runs `program` with exactly `arguments` (argv[0] included, so a test can
// pass any program name) and exactly `environment` ("NAME=value" entries,
// nothing inherited), in `directory` when it is not empty, without standard input.
ChildRun run_child(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::filesystem::path& directory = {});

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Compares `actual` with the expected file, or rewrites the file when the
// environment variable UPDATE_EXPECTED is 1. Returns the expected content.
std::string expected_file(const std::filesystem::path& path, const std::string& actual);

}  // namespace runner_tests
