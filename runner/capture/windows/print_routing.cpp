// Every write of the C runtime (printf, puts, fwrite and the rest, from this
// program or from the C runtime DLL) ends in a call of WriteFile, WriteConsoleA
// or WriteConsoleW through some module's import table. Those imports are
// redirected here: a write to the standard output or error handle goes to the
// route, on the writing thread; any other write is passed on. The C++
// standard streams hand their writes to the route directly, through buffers
// of their own.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>

#include "runner/capture/print_routing.hpp"
#include "runner/capture/windows/import_redirection.hpp"
#include "runner/platform/windows/system_function.hpp"
#include "runner/platform/windows/windows_text.hpp"

namespace runner::capture {
namespace {

class RoutingStreambuf final : public std::streambuf {
public:
    RoutingStreambuf(PrintRoute route, StandardStream stream) : route_(route), stream_(stream) {}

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
    PrintRoute route_;
    StandardStream stream_;
};

using WriteFileFunction = decltype(&::WriteFile);
using WriteConsoleAFunction = decltype(&::WriteConsoleA);
using WriteConsoleWFunction = decltype(&::WriteConsoleW);

// The system's own functions, past the redirection. Looked up on first use,
// so that a write made while the program's statics are still being set up
// finds them too.
WriteFileFunction original_write_file() {
    static const auto function = reinterpret_cast<WriteFileFunction>(platform::windows::system_function("WriteFile"));
    return function;
}

WriteConsoleAFunction original_write_console_a() {
    static const auto function =
        reinterpret_cast<WriteConsoleAFunction>(platform::windows::system_function("WriteConsoleA"));
    return function;
}

WriteConsoleWFunction original_write_console_w() {
    static const auto function =
        reinterpret_cast<WriteConsoleWFunction>(platform::windows::system_function("WriteConsoleW"));
    return function;
}

PrintRoute installed_route{};

// Set on a thread while the route runs: should the route itself write to a
// standard handle through the program's imports, that write goes out as is.
DWORD routing_slot() {
    static const DWORD slot = [] {
        const DWORD allocated = ::TlsAlloc();
        if (allocated == TLS_OUT_OF_INDEXES) std::abort();
        return allocated;
    }();
    return slot;
}

class RoutingOnThisThread {
public:
    RoutingOnThisThread() { ::TlsSetValue(routing_slot(), reinterpret_cast<void*>(1)); }
    ~RoutingOnThisThread() { ::TlsSetValue(routing_slot(), nullptr); }
    RoutingOnThisThread(const RoutingOnThisThread&) = delete;
    RoutingOnThisThread& operator=(const RoutingOnThisThread&) = delete;
};

// The stream a write to `handle` goes to, when it is to be routed. The
// handles are read at each write, as the runner's own writes read them.
std::optional<StandardStream> routed_stream(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const DWORD error = ::GetLastError();
    std::optional<StandardStream> stream;
    if (::TlsGetValue(routing_slot()) == nullptr) {
        if (handle == ::GetStdHandle(STD_OUTPUT_HANDLE))
            stream = StandardStream::Output;
        else if (handle == ::GetStdHandle(STD_ERROR_HANDLE))
            stream = StandardStream::Error;
    }
    ::SetLastError(error);
    return stream;
}

// Hands the bytes to the route as a system call would take them: true with
// all of them written, or false with the thread's last error set.
BOOL route(StandardStream stream, std::string_view bytes) {
    bool written = false;
    try {
        RoutingOnThisThread routing;
        written = installed_route.write(stream, bytes);
    } catch (...) {
        written = false;
    }
    if (!written) ::SetLastError(ERROR_WRITE_FAULT);
    return written ? TRUE : FALSE;
}

BOOL WINAPI write_file(HANDLE handle, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
    const std::optional<StandardStream> stream = overlapped == nullptr ? routed_stream(handle) : std::nullopt;
    if (!stream) return original_write_file()(handle, bytes, count, written, overlapped);
    if (written != nullptr) *written = 0;
    if (!route(*stream, std::string_view(static_cast<const char*>(bytes), count))) return FALSE;
    if (written != nullptr) *written = count;
    return TRUE;
}

// Console text is UTF-16, or in the console's code page; the route takes UTF-8.
BOOL WINAPI write_console_w(HANDLE handle, const void* text, DWORD count, LPDWORD written, LPVOID reserved) {
    const std::optional<StandardStream> stream = routed_stream(handle);
    if (!stream) return original_write_console_w()(handle, text, count, written, reserved);
    if (written != nullptr) *written = 0;
    std::string utf8;
    try {
        utf8 = platform::windows::to_utf8_lossy(std::wstring_view(static_cast<const wchar_t*>(text), count));
    } catch (...) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (!route(*stream, utf8)) return FALSE;
    if (written != nullptr) *written = count;
    return TRUE;
}

BOOL WINAPI write_console_a(HANDLE handle, const void* text, DWORD count, LPDWORD written, LPVOID reserved) {
    const std::optional<StandardStream> stream = routed_stream(handle);
    if (!stream) return original_write_console_a()(handle, text, count, written, reserved);
    if (written != nullptr) *written = 0;
    const auto* bytes = static_cast<const char*>(text);
    std::string utf8;
    const UINT code_page = ::GetConsoleOutputCP();
    try {
        if (code_page == CP_UTF8 || count == 0) {
            utf8.assign(bytes, count);
        } else {
            const int wide_count = ::MultiByteToWideChar(code_page, 0, bytes, static_cast<int>(count), nullptr, 0);
            std::wstring wide(static_cast<std::size_t>(wide_count > 0 ? wide_count : 0), L'\0');
            if (wide_count > 0)
                ::MultiByteToWideChar(code_page, 0, bytes, static_cast<int>(count), wide.data(), wide_count);
            utf8 = wide_count > 0 ? platform::windows::to_utf8_lossy(wide) : std::string(bytes, count);
        }
    } catch (...) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (!route(*stream, utf8)) return FALSE;
    if (written != nullptr) *written = count;
    return TRUE;
}

// Each C stream write reaches WriteFile at once and whole, on the thread that
// made it, and as written: a buffer would hand one thread's bytes to another's
// write, and text mode would turn each line feed into a carriage return and a
// line feed.
void unbuffer_c_stream(FILE* stream) {
    std::fflush(stream);
    const int descriptor = _fileno(stream);
    if (descriptor >= 0) (void)_setmode(descriptor, _O_BINARY);
    (void)std::setvbuf(stream, nullptr, _IONBF, 0);
}

}  // namespace

// The C streams stay unbuffered and in binary mode, and the imports stay
// redirected, for the rest of the process: the route is never taken back.
void route_print_functions(PrintRoute route) {
    // The buffers are never destroyed: the standard streams are flushed at
    // exit after every function-local static is gone, and must still find them.
    static const bool routed = [route] {
        std::cout.flush();
        std::clog.flush();
        unbuffer_c_stream(stdout);
        unbuffer_c_stream(stderr);
        std::cout.rdbuf(new RoutingStreambuf(route, StandardStream::Output));
        std::cerr.rdbuf(new RoutingStreambuf(route, StandardStream::Error));
        std::clog.rdbuf(new RoutingStreambuf(route, StandardStream::Error));
        installed_route = route;
        (void)original_write_file();
        (void)original_write_console_a();
        (void)original_write_console_w();
        windows::redirect_imports("WriteFile", reinterpret_cast<void*>(&write_file));
        windows::redirect_imports("WriteConsoleA", reinterpret_cast<void*>(&write_console_a));
        windows::redirect_imports("WriteConsoleW", reinterpret_cast<void*>(&write_console_w));
        return true;
    }();
    (void)routed;
}

}  // namespace runner::capture

namespace runner::capture {

// There is no fork here.
void keep_route_in_forked_child() {}

}  // namespace runner::capture
