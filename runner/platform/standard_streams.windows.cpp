// Here the C runtime's output functions cannot be defined in front of its own,
// so only the C++ standard streams are routed: their buffers are replaced by
// unbuffered ones that hand each write to the route.

#include <iostream>
#include <streambuf>

#include "runner/platform/standard_streams.hpp"

namespace runner::platform {
namespace {

class RoutingStreambuf final : public std::streambuf {
public:
    RoutingStreambuf(StandardStreamRoute route, StandardStream stream) : route_(route), stream_(stream) {}

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        return route_.write(stream_, std::string_view(data, static_cast<std::size_t>(count))) ? count : 0;
    }

    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
        char c = traits_type::to_char_type(character);
        return xsputn(&c, 1) == 1 ? character : traits_type::eof();
    }

    int sync() override { return route_.flush(stream_) ? 0 : -1; }

private:
    StandardStreamRoute route_;
    StandardStream stream_;
};

}  // namespace

void route_standard_streams(StandardStreamRoute route) {
    // The buffers are never destroyed: the standard streams are flushed at
    // exit after every function-local static is gone, and must still find them.
    static const bool routed = [route] {
        std::cout.flush();
        std::clog.flush();
        std::cout.rdbuf(new RoutingStreambuf(route, StandardStream::Output));
        std::cerr.rdbuf(new RoutingStreambuf(route, StandardStream::Error));
        std::clog.rdbuf(new RoutingStreambuf(route, StandardStream::Error));
        return true;
    }();
    (void)routed;
}

}  // namespace runner::platform
