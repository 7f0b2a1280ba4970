#pragma once

namespace runner::platform {

// Calls `hook` when the process ends through exit or quick_exit, before the
// static objects made so far are destroyed. On Windows the C runtime of
// mingw-w64 has no quick_exit, so only exit is hooked there.
void call_at_exit(void (*hook)());

}  // namespace runner::platform
