#pragma once

#include <functional>

namespace runner::platform {

// Called on a thread that is starting another one, however it starts it
// (std::thread, std::jthread, std::async, a library's own threads). The
// function it returns runs first on the new thread, before the thread's own
// function; an empty one hands nothing over.
using ThreadStartHook = std::function<void()> (*)();

// Calls `hook` at the start of every thread created from now on; null stops
// that. Where the platform lets the runner take no part in thread creation,
// nothing is called and only threads started through the runner's own helpers
// inherit anything.
void on_every_thread_start(ThreadStartHook hook);

// Calls `handler` in the child of every fork from now on, on its only thread,
// before fork returns there: a child forked without exec must let go of what
// the parent's threads held (their locks may be held for good). Where the
// platform has no fork, nothing is called.
void on_fork_child(void (*handler)());

}  // namespace runner::platform
