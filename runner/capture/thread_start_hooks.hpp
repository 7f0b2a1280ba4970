#pragma once

#include <functional>
#include <memory>

// What the runner hooks into threads it does not start itself: their start,
// the child of a fork, and their end.
namespace runner::capture {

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

// Called, as a ThreadStartHook is, on a thread that is starting another one.
// The function it returns runs on the new thread in place of the thread's own
// function, after what the ThreadStartHook handed over, and is given that
// function as `body` to call: so it can hold something for the body's whole
// run and catch what the body raises, the thread's own function then
// returning there. An empty one leaves the thread's function as it is.
using ThreadBody = std::function<void(const std::function<void()>& body)>;
using ThreadBodyHook = ThreadBody (*)();

// Calls `hook` at the start of every thread created from now on; null stops
// that. Nothing is called where the platform lets the runner take no part in
// thread creation (see on_every_thread_start).
void on_every_thread_body(ThreadBodyHook hook);

// Calls `handler` in the child of every fork from now on, on its only thread,
// before fork returns there: a child forked without exec must let go of what
// the parent's threads held (their locks may be held for good). Where the
// platform has no fork, nothing is called.
void on_fork_child(void (*handler)());

// Keeps `object` alive until the calling thread ends, then releases it on that
// thread. Stands in for a thread_local object with a destructor, which some C++
// runtimes (mingw-w64's) destroy after freeing its storage. Objects still held
// by the process's first thread are released with the process.
void keep_until_thread_ends(std::shared_ptr<const void> object);

// One pointer per thread for the runner's own use: null on a new thread, set
// and read on the thread itself. It is held where the system keeps a thread's
// values, so it is there from the thread's first instruction, in the function
// that a ThreadStartHook returns too, and until the thread's very end; a C++
// thread_local may be neither (mingw-w64's are kept by the thread library,
// which sets up its own record of the thread after that function has run).
const void* thread_attachment();
void attach_to_thread(const void* value);

}  // namespace runner::capture
