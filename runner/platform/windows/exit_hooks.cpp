#include <atomic>
#include <cstdlib>

#include "runner/platform/exit_hooks.hpp"

namespace runner::platform {
namespace {

std::atomic<int> refused_with{0};

}  // namespace

void call_at_exit(void (*hook)()) { std::atexit(hook); }

// The C runtime's ends are not taken part in here: what is refused applies to
// the ends that ask status_to_end_with.
void refuse_success_status(int status) { refused_with.store(status); }

void allow_success_status() { refused_with.store(0); }

int status_to_end_with(int status) {
    const int replacement = refused_with.load();
    return replacement != 0 && (status & 0xff) == 0 ? replacement : status;
}

}  // namespace runner::platform
