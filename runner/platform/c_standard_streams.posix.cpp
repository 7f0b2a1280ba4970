#include <cstdio>

#include "runner/platform/c_standard_streams.hpp"

namespace runner::platform {
namespace {

StandardStreamWriter chosen_writer = nullptr;

template <StandardStream stream>
ssize_t write_through(void* /*cookie*/, const char* data, std::size_t size) {
    if (!chosen_writer(stream, std::string_view(data, size))) return -1;
    return static_cast<ssize_t>(size);
}

// Unbuffered: a buffer would be shared by every thread and emptied by
// whichever writes next, handing one thread's bytes to another's writer.
template <StandardStream stream>
FILE* open_routed_stream(FILE* original) {
    FILE* routed = ::fopencookie(nullptr, "w",
                                 cookie_io_functions_t{.read = nullptr,
                                                       .write = write_through<stream>,
                                                       .seek = nullptr,
                                                       .close = nullptr});
    if (routed == nullptr) return original;
    ::setvbuf(routed, nullptr, _IONBF, 0);
    return routed;
}

}  // namespace

void route_c_standard_streams(StandardStreamWriter writer) {
    static const bool routed = [writer] {
        chosen_writer = writer;
        std::fflush(stdout);
        std::fflush(stderr);
        // The C library lets a program assign its own streams to these.
        stdout = open_routed_stream<StandardStream::Output>(stdout);
        stderr = open_routed_stream<StandardStream::Error>(stderr);
        return true;
    }();
    (void)routed;
}

}  // namespace runner::platform
