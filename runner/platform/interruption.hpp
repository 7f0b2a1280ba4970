#pragma once

#include <functional>

namespace runner::platform {

// Takes over the signals that ask a process to stop (interrupt, terminate,
// hang-up). When one arrives, `clean_up` runs on a thread of its own (never
// inside a signal handler), and then the process ends by that same signal,
// with its default disposition, so that a shell or a build pipeline sees the
// interruption. While `clean_up` runs, a second such signal ends the process
// at once. A signal that the process ignored when it started stays ignored.
//
// The signals are heard through handlers that only pass them on to a waiting
// thread of the runner's, which blocks every signal; no other thread's
// signal mask changes, so the threads of cases, and the processes they start,
// keep the mask the program had. A case may install its own handler for one
// of these signals; the runner then no longer hears it until the case puts
// the previous one back. A process forked from this one without exec gets
// the default effect of these signals. Only the first call has an effect.
//
// On Windows the console's control events take the signals' place (Ctrl+C,
// Ctrl+Break, the console closing, logoff, shutdown): `clean_up` runs on the
// thread the system calls the handler on, and the process then ends with 128
// plus the number of the matching signal, as a POSIX shell reports it (see
// windows/interruption.hpp). A process started with Ctrl+C ignored never sees
// that event.
void watch_interruptions(std::function<void()> clean_up);

// Where the process would end on its own terms (the run's verdict, an early
// end): once a stop signal has arrived, waits for good instead, since its
// clean-up is under way and ends the process by that signal. The run's own
// end, which a signal may have hastened (a case's child ended by the same
// Ctrl-C), must not win the race. Returns at once otherwise.
void yield_to_interruption();

}  // namespace runner::platform
