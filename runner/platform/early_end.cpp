#include "runner/platform/early_end.hpp"

#include <cstdlib>

#include "runner/platform/abandonment.hpp"
#include "runner/platform/console.hpp"
#include "runner/platform/interruption.hpp"
#include "runner/platform/orphans.hpp"
#include "runner/platform/standard_descriptors.hpp"
#include "runner/platform/watchdog.hpp"

namespace runner::platform {
namespace {

// What an interruption and every other early end undo, in this order: the
// abandoned cases' things first, so that no case's tool still runs when the
// orphans are ended (a running tool is this process's child too).
void undo_leftovers() {
    AbandonRegistry::process().abandon();
    end_adopted_orphans();
}

}  // namespace

void claim_standard_outputs() {
    hold_standard_descriptors();
    keep_standard_outputs();
    ignore_broken_pipe_signal();
}

void arm_early_end(bool watchdog) {
    if (watchdog) start_watchdog();
    // Daemons that tools start in sessions of their own become this
    // process's children, to be ended with the run.
    adopt_orphans();
    watch_interruptions(undo_leftovers);
}

void end_run_leftovers() { end_adopted_orphans(); }

void end_early(int status, void (*flush_outputs)()) {
    yield_to_interruption();
    undo_leftovers();
    flush_outputs();
    std::_Exit(status);
}

}  // namespace runner::platform
