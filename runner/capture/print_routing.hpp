#pragma once

#include <cstdint>
#include <string_view>

#include "runner/vocabulary/bytes.hpp"

namespace runner::capture {

enum class StandardStream { Output, Error };

// Where the print facilities' writes to the standard streams go instead of
// the streams' descriptors. Both are called on the writing thread.
struct PrintRoute {
    // Takes the bytes of one write, in write order; false when they could not
    // be written.
    bool (*write)(StandardStream stream, std::string_view bytes);
    // Called for an explicit flush of the stream; false when it failed.
    bool (*flush)(StandardStream stream);
    // Who the calling thread writes for: one number shared by all the threads
    // that write into one place, 0 for threads that write to the console.
    std::uint64_t (*writer)();
};

// From now on, what the program writes through the print facilities (C's
// printf family, puts, fwrite and the rest, their wide forms as UTF-8, and
// the C++ standard streams, narrow and wide) to standard output or standard
// error reaches `route`, while the stream still goes where it went at this
// call. The stream objects themselves stay what they are: their descriptors,
// buffering, orientation and error state are the program's. A stream that a
// writer reopens, or whose descriptor it redirects, is written as usual by
// that writer, while the other writers stay routed; a process forked without
// exec writes to its descriptors as any program does. Bytes written straight
// to a descriptor pass by. Takes effect once per process; where the platform
// allows less, docs/capture-and-early-ends.md says what is covered.
void route_print_functions(PrintRoute route);

// In a process forked without exec that goes on as this program (a worker
// process that runs the cases), keeps the route that a forked child would
// drop. Call it in the child while it has only the thread that forked.
void keep_route_in_forked_child();

}  // namespace runner::capture
