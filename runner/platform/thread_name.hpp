#pragma once

#include <functional>
#include <string>

// What the thread implementations of each platform share: the name a started
// thread runs under, and how its body is run.
namespace runner::platform {

// Runs `body` on the current thread under `name` (for current_thread_name()
// and, as far as it keeps names, the operating system), then releases it.
// `name` must outlive the call. Returns whether the body ended by an exception.
bool run_named_body(const std::string& name, std::function<void()>& body);

// Defined per platform: hands the name to the operating system, and tells
// whether the calling thread is the process's first one.
void set_os_thread_name(const std::string& name);
bool is_first_thread();

}  // namespace runner::platform
