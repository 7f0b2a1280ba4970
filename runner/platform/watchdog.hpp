#pragma once

#include <cstdint>
#include <filesystem>

namespace runner::platform {

// Something a run leaves behind if its process ends without undoing it: a
// directory tree to remove, or a process group to end.
struct Leftover {
    enum class Kind { Tree, ProcessGroup };
    Kind kind = Kind::Tree;
    std::filesystem::path tree;
    std::int64_t group = 0;

    static Leftover directory_tree(std::filesystem::path path) { return {Kind::Tree, std::move(path), 0}; }
    static Leftover process_group(std::int64_t id) { return {Kind::ProcessGroup, {}, id}; }
};

// A small process of its own that holds the leftovers of this one and
// undoes them, newest first (groups are ended, trees removed), once this
// process has ended without dropping them: by _exit, a crash, a signal whose
// default ends it, SIGKILL. It leaves at once when this process ends with
// nothing registered. It ignores the signals a terminal or a group-wide kill
// would send it, runs in a process group of its own, and keeps this process's
// standard output and error open until it leaves, so that a reader who waits
// for the end of that output also waits for the clean-up.
//
// Start it before starting any thread; only the first call has an effect. A
// process started by fork that does not exec drops this process's link to it,
// so that it cannot keep the watchdog waiting. On Windows there is no
// watchdog: nothing is registered, and what a run leaves when it ends
// unseen stays behind.
void start_watchdog();

// Registers `leftover` with the watchdog; the returned id drops it again. 0
// (and nothing registered) when no watchdog runs.
std::uint64_t watch_leftover(const Leftover& leftover);
void unwatch_leftover(std::uint64_t id);

}  // namespace runner::platform
