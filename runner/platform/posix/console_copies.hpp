#pragma once

namespace runner::platform::posix {

// In a worker process just forked (whose fork handlers dropped the copies of
// standard output and error that the process it was forked from kept): keeps
// copies again, so that the runner's own writes there still go where the run's
// output goes when one of its cases closes or redirects descriptor 1 or 2;
// and a write to a closed pipe fails there with EPIPE, as in the process it
// was forked from, instead of ending the worker by SIGPIPE.
void keep_standard_outputs_in_worker();

}  // namespace runner::platform::posix
