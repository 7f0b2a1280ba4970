#pragma once

#include <functional>

#include "runner/capture/thread_start_hooks.hpp"

// The thread-start hooks in force, which each platform's thread creation
// asks before it starts a thread.
namespace runner::capture {

// Replaces the hook of on_every_thread_start (null removes it).
void set_main_start_hook(ThreadStartHook hook);

// Adds a hook of also_on_every_thread_start; false when no room is left.
bool add_start_hook(ThreadStartHook hook);

// What the hooks hand to a thread about to start, all in one function that
// runs theirs in the order the hooks were installed, the main hook's first;
// empty when none hands anything over, so the thread starts as usual.
std::function<void()> start_function();

}  // namespace runner::capture
