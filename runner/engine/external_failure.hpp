#pragma once

#include <string>

namespace runner::engine {

// A failure that another test library (a mock library, say) reports while
// cases run: its message and, when it knows one, its position.
struct ExternalFailure {
    std::string message;
    std::string file;        // empty when unknown
    unsigned long line = 0;  // 0 when unknown
    bool fatal = false;
};

// Makes `failure` one of the case that the calling thread runs, or that
// started it (directly or through threads of its own) once
// pass_case_to_new_threads is in force. Its failure text is written as a
// RUNNER_CHECK's is, at "file:line", or at the case's own position when the
// failure has none. A fatal failure on the case's own thread then raises,
// ending the case as a failed RUNNER_ASSERT does; any other is recorded, and
// the case goes on and fails at its end (raised on a thread the case started,
// it would end the process). False when the thread belongs to no running
// case, or to one that has ended: the text is written all the same.
bool report_external_failure(ExternalFailure failure);

// From now on every thread started by a thread that runs a case, or by one
// that such a thread started, belongs to that case for
// report_external_failure, until the case ends. Stays on until the process
// ends.
void pass_case_to_new_threads();

}  // namespace runner::engine
