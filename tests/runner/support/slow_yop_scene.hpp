#pragma once

// The scene of a run whose tool is slow_yop (tests/runner/platform/slow_yop):
// where its homes go, the notes its tools and cases leave of what they
// started, bounded waits for those notes, and the check that the run left
// nothing behind. The notes are read and written here by the tests and by
// the suites they run alike.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/runner/support/suite_process.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace runner::test_support {

// A note "<kind>.<id>" in a notes directory: a process id and, for a started
// tool ("started"), its process group. A case's "ready" note holds its name,
// and is only counted.
struct SlowYopNote {
    int pid = 0;
    int group = 0;
};

// The notes of `kind` in `directory`; none when it cannot be read.
inline std::vector<SlowYopNote> slow_yop_notes(const std::filesystem::path& directory, std::string_view kind) {
    std::vector<SlowYopNote> notes;
    const std::string prefix = std::string(kind) + ".";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (!entry.path().filename().string().starts_with(prefix)) continue;
        std::ifstream text(entry.path());
        SlowYopNote note;
        text >> note.pid >> note.group;
        notes.push_back(note);
    }
    return notes;
}

// Waits until `directory` holds `count` notes of `kind`; false when they had
// not come by `deadline`.
inline bool slow_yop_notes_arrive(const std::filesystem::path& directory, std::string_view kind, std::size_t count,
                                  std::chrono::steady_clock::time_point deadline) {
    while (slow_yop_notes(directory, kind).size() < count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Leaves the note `name` holding `text`. A reader never sees it half written:
// it is written under a hidden name first, which no kind starts with.
inline void leave_slow_yop_note(const std::filesystem::path& directory, const std::string& name,
                                const std::string& text) {
    std::ofstream(directory / ("." + name)) << text << '\n';
    std::filesystem::rename(directory / ("." + name), directory / name);
}

// Two private directories for one run, removed with the scene: the run's
// temporary directory (TMPDIR), where its homes go, and the one its tools
// and cases leave their notes in (SLOW_YOP_DIR).
class SlowYopScene {
public:
    // TMPDIR and SLOW_YOP_DIR for the run, and the runner's unstable options allowed.
    EnvironmentChanges environment() const;

    const std::filesystem::path& notes_dir() const { return notes_.path(); }
    std::vector<SlowYopNote> notes(std::string_view kind) const { return slow_yop_notes(notes_.path(), kind); }

    // Waits at most `limit` until `count` notes of `kind` are there; false when they did not come in time.
    bool notes_arrive(std::string_view kind, std::size_t count, std::chrono::milliseconds limit) const;

    // Expects that the run left no home, and that the process groups of its
    // tools ("started"), the daemons they started ("daemon") and the children
    // of its cases ("child") end within `limit` each; whatever outlives it is killed.
    void expect_nothing_left_behind(std::chrono::milliseconds limit) const;

private:
    TemporaryDirectory temp_;
    TemporaryDirectory notes_;
};

}  // namespace runner::test_support
