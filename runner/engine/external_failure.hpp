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
// started it (directly or through threads of its own), as a failed check
// there is. Its failure text is written as a RUNNER_CHECK's is, at
// "file:line", or at the case's own position when the failure has none. A
// fatal failure on the case's own thread then raises, ending the case as a
// failed RUNNER_ASSERT does; any other is recorded, and the case goes on and
// fails at its end. On a started thread a fatal one is recorded too: the
// reporting library ends the function itself, and its code may not be made
// to be unwound. Once the case's result is settled, a started thread's
// failure fails the run instead (see StartedThreadFailures). False when the
// thread belongs to no case: the text is written all the same.
bool report_external_failure(ExternalFailure failure);

}  // namespace runner::engine
