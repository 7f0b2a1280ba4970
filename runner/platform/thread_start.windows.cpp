#include "runner/platform/thread_start.hpp"

namespace runner::platform {

// Windows offers a program no place in front of thread creation: threads
// started through the runner's own helpers inherit what they need, others
// start with nothing handed over.
void on_every_thread_start(ThreadStartHook /*hook*/) {}

void on_fork_child(void (* /*handler*/)()) {}

}  // namespace runner::platform
