#pragma once

// How a run arms itself against ending before its verdict, and what every
// early end does before the process leaves. The services each step uses
// (standard_descriptors, console, watchdog, orphans, interruption,
// abandonment) say how they work; this file says in which order they are
// used, and why that order.
//
// The start-up, in this order:
// 1. claim_standard_outputs(), first of all, before any file is opened: a
//    closed standard descriptor would be handed to the next file opened, and
//    a log file that became standard output would receive the report.
// 2. arm_early_end(), before any thread starts: the watchdog is forked from
//    this process, and a fork copies only the thread that calls it, with
//    whatever locks the others held at that moment.
// 3. Above this layer, the run then routes the print functions and arms the
//    exit guard (engine/exit_guard.hpp) around the cases.
//
// The ways a run ends, and the path each takes:
// - a verdict, once every case has ended: end_run_leftovers(); then, past an
//   interruption under way (yield_to_interruption), the process leaves as
//   any program does, through exit, with 0 or with the failure's status.
// - fail-fast while cases still run, a report or log line that cannot be
//   written, a fatal failure of the runner, or a case that calls exit or
//   quick_exit before the verdict (the exit guard): end_early().
// - an interrupting signal (Ctrl-C, a console control event on Windows): the
//   same undoing, on the watch's own thread, then the process ends by that
//   signal; nothing is flushed, as a signal's default effect flushes nothing.
// - an end no code in the process sees (_exit, a crash, SIGKILL): the
//   watchdog undoes what is still registered with it.
// Each path undoes in the same order: first what abandoned cases still hold
// (their homes, their tools' process groups), newest first; then the orphans
// their tools left, which can only be told from a running case's tool once
// no case runs.

namespace runner::platform {

// Start-up step 1: placeholders in the closed standard descriptors, the
// reports' own hold on standard output and error (console.hpp), and a closed
// pipe that shows up as a failed write rather than a signal that ends the
// process.
void claim_standard_outputs();

// Start-up step 2: the watchdog, the adoption of orphaned descendants, and
// the watch for interrupting signals, whose clean-up undoes what end_early
// undoes. Only the first call has an effect. Without `watchdog` no watchdog
// starts: a run whose cases run in worker processes holds their leftovers
// itself.
void arm_early_end(bool watchdog = true);

// The run's own end, once every case has ended: ends what the cases' tools
// left outside their process groups. After a fail-fast stop cases may still
// run; then do not call this, since end_early ends those cases first and the
// orphans after them.
void end_run_leftovers();

// Ends the process with `status` at once: waits for good if an interruption's
// clean-up is under way (that clean-up ends the process by its signal, and the
// run's own end, which the signal may have hastened, must not win the race);
// undoes what abandoned cases hold, then ends the orphans; calls
// `flush_outputs` to flush what the layers above hold of standard output and
// error; and leaves without running static destructors, since abandoned cases
// may still be running on top of those objects.
[[noreturn]] void end_early(int status, void (*flush_outputs)());

}  // namespace runner::platform
