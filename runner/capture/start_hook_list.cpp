#include "runner/capture/start_hook_list.hpp"

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace runner::capture {
namespace {

std::atomic<ThreadStartHook> main_hook{nullptr};

// Added for good, and read by every thread start without a lock: a slot,
// once filled, never changes. Few components hand anything to new threads.
constexpr std::size_t added_capacity = 4;
std::array<std::atomic<ThreadStartHook>, added_capacity> added_hooks{};
std::atomic<std::size_t> added_count{0};

void append(std::function<void()>& all, std::function<void()> next) {
    if (!next) return;
    if (!all) {
        all = std::move(next);
        return;
    }
    all = [first = std::move(all), then = std::move(next)] {
        first();
        then();
    };
}

}  // namespace

void set_main_start_hook(ThreadStartHook hook) { main_hook.store(hook); }

bool add_start_hook(ThreadStartHook hook) {
    std::size_t slot = added_count.load();
    do {
        if (slot == added_capacity) return false;
    } while (!added_count.compare_exchange_weak(slot, slot + 1));
    added_hooks[slot].store(hook);
    return true;
}

std::function<void()> start_function() {
    std::function<void()> all;
    if (const ThreadStartHook hook = main_hook.load()) append(all, hook());
    const std::size_t count = added_count.load();
    for (std::size_t slot = 0; slot < count; ++slot)
        if (const ThreadStartHook hook = added_hooks[slot].load()) append(all, hook());
    return all;
}

}  // namespace runner::capture
