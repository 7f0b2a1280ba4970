#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "runner/vocabulary/bytes.hpp"

namespace runner::capture {

enum class StandardStream { Output, Error };

// A writer's state of one standard stream (PrintRoute::states): its
// orientation, as the C library's fwide answers it, and a mark for a stream
// the writer reopened for reading only.
inline constexpr std::uint8_t stream_narrow = 1;
inline constexpr std::uint8_t stream_wide = 2;
inline constexpr std::uint8_t stream_orientation = 3;
inline constexpr std::uint8_t stream_reopened_unwritable = 4;

// Gives the stream the orientation `wanted` unless it has one, as the C
// library's functions orient a stream at their first write; answers whether
// the stream now has that orientation.
inline bool orient_stream(std::atomic<std::uint8_t>& state, std::uint8_t wanted) {
    std::uint8_t now = state.load(std::memory_order_relaxed);
    while ((now & stream_orientation) == 0)
        if (state.compare_exchange_weak(now, static_cast<std::uint8_t>(now | wanted), std::memory_order_relaxed))
            return true;
    return (now & stream_orientation) == wanted;
}

// Where the print facilities' writes to the standard streams go instead of
// the streams' descriptors. Both are called on the writing thread.
struct PrintRoute {
    // Takes the bytes of one write, in write order; false, with errno saying
    // why, when they could not be written. Leaves errno alone otherwise. As
    // a byte write of the C library's, it orients the writer's stream (see
    // `states`) to bytes when it has no orientation yet: done here, where the
    // writer's buffer is at hand, it costs a write nearly nothing.
    bool (*write)(StandardStream stream, std::string_view bytes);
    // Called for an explicit flush of the stream; false when it failed.
    bool (*flush)(StandardStream stream);
    // Who the calling thread writes for: one number shared by all the threads
    // that write into one place, 0 for threads that write to the console.
    std::uint64_t (*writer)();
    // What the calling thread's writer's earlier writes left on standard
    // output and standard error (two values, in that order) that its later
    // writes depend on, as the C library keeps it in the stream itself: the
    // orientation its first write gave the stream, and whether it reopened
    // the stream for reading only. The same two for all the threads that
    // share a writer number, zero at first, so that what one case does to a
    // stream is seen by that case alone; null for the threads that write to
    // the console, for which none is kept: they write as one program, and one
    // case would leave it to the next.
    std::atomic<std::uint8_t>* (*states)();
};

// From now on, what the program writes through the print facilities (C's
// printf family, puts, fwrite and the rest, their wide forms converted as
// the C library's streams convert them, and the C++ standard streams, narrow
// and wide) to standard output or standard error reaches `route`, while the
// stream still goes where it went at this call. Each function answers and
// sets errno as the C library's, and keeps a stream's orientation for each
// writer (see `states`). The stream objects themselves stay what they are:
// their descriptors, buffering, orientation and error state are the program's. A stream that a
// writer reopens, or whose descriptor it redirects, is written as usual by
// that writer; one that a writer closes, or whose descriptor it closes, is
// closed for that writer alone, its descriptor held by a placeholder (its
// writes fail, no file opened later takes the descriptor); the other writers
// stay routed meanwhile. A process forked without exec writes to its
// descriptors as any program does. Bytes written straight
// to a descriptor pass by. Takes effect once per process; where the platform
// allows less, docs/capture-and-early-ends.md says what is covered.
void route_print_functions(PrintRoute route);

// In a process forked without exec that goes on as this program (a worker
// process that runs the cases), keeps the route that a forked child would
// drop. Call it in the child while it has only the thread that forked.
void keep_route_in_forked_child();

}  // namespace runner::capture
