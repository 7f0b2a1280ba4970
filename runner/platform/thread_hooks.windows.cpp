#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <vector>

#include "runner/platform/thread_hooks.hpp"

namespace runner::platform {
namespace {

using KeptObjects = std::vector<std::shared_ptr<const void>>;

void WINAPI release_kept(void* kept) { delete static_cast<KeptObjects*>(kept); }

// A fiber-local slot: unlike a thread-local one it has a callback, called on
// the thread as it ends.
DWORD kept_objects_slot() {
    static const DWORD slot = ::FlsAlloc(release_kept);
    return slot;
}

}  // namespace

void keep_until_thread_ends(std::shared_ptr<const void> object) {
    const DWORD slot = kept_objects_slot();
    auto* kept = slot != FLS_OUT_OF_INDEXES ? static_cast<KeptObjects*>(::FlsGetValue(slot)) : nullptr;
    if (kept == nullptr) {
        kept = new KeptObjects;
        // Without a slot the list is never released, and its objects are kept
        // for the life of the process: whoever holds a plain pointer to one
        // must never see it go.
        if (slot != FLS_OUT_OF_INDEXES) ::FlsSetValue(slot, kept);
    }
    kept->push_back(std::move(object));
}

// Windows offers a program no place in front of thread creation: threads
// started through the runner's own helpers inherit what they need, others
// start with nothing handed over.
void on_every_thread_start(ThreadStartHook /*hook*/) {}

void on_fork_child(void (* /*handler*/)()) {}

}  // namespace runner::platform
