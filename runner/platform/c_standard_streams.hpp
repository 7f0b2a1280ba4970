#pragma once

#include <string_view>

namespace runner::platform {

enum class StandardStream { Output, Error };

// Takes one write made through C standard I/O, on the writing thread; false
// when the bytes could not be written.
using StandardStreamWriter = bool (*)(StandardStream stream, std::string_view bytes);

// Puts unbuffered streams of the runner in place of C's stdout and stderr, so
// that printf, puts, fwrite and the rest reach `writer` one call at a time, on
// the thread that made them and in write order. What the original streams
// still hold is flushed first. Takes effect once per process; where the
// platform cannot replace the C streams, nothing changes.
void route_c_standard_streams(StandardStreamWriter writer);

}  // namespace runner::platform
