#include "runner/capture/ordered_console.hpp"

#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "runner/capture/thread_start_hooks.hpp"
#include "runner/platform/console.hpp"

namespace runner::capture {

using platform::IoStatus;

namespace {

// A line longer than this goes out before its line feed, so one that never
// ends cannot grow without bound.
constexpr std::size_t longest_held_line = 8192;

struct Console {
    std::mutex mutex;
    std::string held;  // standard output after its last line feed
    std::atomic<std::thread::id> holder{};
};

std::atomic<Console*> the_console{nullptr};

// A forked child starts on a console of its own: a thread of the parent may
// have held the lock, and what the parent holds of a line is the parent's to write.
// The parent's stays where a leak checker finds it: a child that goes on as
// this program (a worker process) ends as one, with that check.
std::atomic<Console*> parents_console{nullptr};
// Made in storage of its own, without the heap: another thread of the parent
// may have held the allocator's lock at the fork. A console left there by a
// fork before is the parent's, so it is simply made anew.
void fresh_console_in_forked_child() {
    alignas(Console) static unsigned char storage[sizeof(Console)];
    parents_console.store(the_console.exchange(new (storage) Console));
}

// Never destroyed: threads may write until the very end of the process.
Console& console() {
    static const bool created = [] {
        the_console.store(new Console);
        on_fork_child(fresh_console_in_forked_child);
        return true;
    }();
    (void)created;
    return *the_console.load();
}

// Locks the console unless the calling thread holds it for good already.
class ConsoleLock {
public:
    explicit ConsoleLock(Console& console) {
        if (console.holder.load() != std::this_thread::get_id()) lock_ = std::unique_lock(console.mutex);
    }

private:
    std::unique_lock<std::mutex> lock_;
};

IoStatus flush_held(Console& console) {
    if (console.held.empty()) return {};
    IoStatus status = platform::write_stdout(console.held);
    // What failed to go out is dropped: writing it again would repeat the part that did.
    console.held.clear();
    return status;
}

}  // namespace

IoStatus console_write_out(std::string_view bytes) {
    Console& state = console();
    ConsoleLock lock(state);
    const std::size_t line_end = bytes.rfind('\n');
    if (line_end == std::string_view::npos) {
        state.held.append(bytes);
        return state.held.size() >= longest_held_line ? flush_held(state) : IoStatus{};
    }
    IoStatus status;
    if (state.held.empty()) {
        status = platform::write_stdout(bytes.substr(0, line_end + 1));
    } else {
        state.held.append(bytes.substr(0, line_end + 1));
        status = flush_held(state);
    }
    state.held.assign(bytes.substr(line_end + 1));
    return status;
}

IoStatus console_flush_out() {
    Console& state = console();
    ConsoleLock lock(state);
    return flush_held(state);
}

IoStatus console_write_err(std::string_view bytes) {
    Console& state = console();
    ConsoleLock lock(state);
    return platform::write_stderr(bytes);
}

void console_hold_for_exit() {
    Console& state = console();
    if (state.holder.load() == std::this_thread::get_id()) return;
    state.mutex.lock();
    (void)flush_held(state);
    state.holder.store(std::this_thread::get_id());
}

}  // namespace runner::capture
