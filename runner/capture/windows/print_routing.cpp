// Every write of the C runtime (printf, puts, fwrite and the rest, from this
// program or from the C runtime DLL) ends in a call of WriteFile, WriteConsoleA
// or WriteConsoleW through some module's import table. Those imports are
// redirected here: a write to the standard output or error handle goes to the
// route, on the writing thread; any other write is passed on. The C++
// standard streams write through the C streams, and the C runtime's wide
// output functions are taken over too, so that wide text reaches the route as
// UTF-8 rather than as the UTF-16 that a binary-mode stream would get.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>
#include <utility>

#include "runner/capture/print_routing.hpp"
#include "runner/capture/windows/import_redirection.hpp"
#include "runner/platform/windows/system_function.hpp"
#include "runner/platform/windows/windows_text.hpp"

namespace runner::capture {
namespace {

// The C++ standard streams' writes go through the C stream, one fwrite a
// call: the C stream's lock keeps them whole against a printf of another
// thread (mingw-w64's writes an unbuffered stream a character at a time, under
// that lock), and a case that reopens the C stream finds the C++ stream
// writing there too.
class RoutingStreambuf final : public std::streambuf {
public:
    RoutingStreambuf(PrintRoute route, StandardStream stream, FILE* file)
        : route_(route), stream_(stream), file_(file) {}

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        return static_cast<std::streamsize>(std::fwrite(data, 1, static_cast<std::size_t>(count), file_));
    }

    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
        char c = traits_type::to_char_type(character);
        return xsputn(&c, 1) == 1 ? character : traits_type::eof();
    }

    int sync() override { return std::fflush(file_) == 0 && route_.flush(stream_) ? 0 : -1; }

private:
    PrintRoute route_;
    StandardStream stream_;
    FILE* file_;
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

using SetStdHandleFunction = decltype(&::SetStdHandle);

SetStdHandleFunction original_set_std_handle() {
    static const auto function =
        reinterpret_cast<SetStdHandleFunction>(platform::windows::system_function("SetStdHandle"));
    return function;
}

PrintRoute installed_route{};

// Whether two handles refer to one object (a pipe, a console, a file): a
// standard handle put back with dup2 is a new handle of the old object.
// CompareObjectHandles exists from Windows 10 on; without it only equal
// handles count as one.
// Looked up when routing starts: the lookup takes the loader's lock, which a
// thread that changes a standard handle under a stream's lock must not wait for.
bool same_object(HANDLE first, HANDLE second) {
    using CompareFunction = BOOL(WINAPI*)(HANDLE, HANDLE);
    static const auto compare = [] {
        HMODULE base = ::GetModuleHandleW(L"kernelbase.dll");
        FARPROC found = base != nullptr ? ::GetProcAddress(base, "CompareObjectHandles") : nullptr;
        return reinterpret_cast<CompareFunction>(reinterpret_cast<void (*)()>(found));
    }();
    if (first == second) return true;
    return compare != nullptr && compare(first, second) != FALSE;
}

// A standard handle as the route sees it. While it refers to another object
// than at the start of routing (freopen, dup2, SetStdHandle), the writer that
// pointed it there writes there itself, as any program would, and the others
// stay routed.
struct StandardHandle {
    DWORD which;
    StandardStream stream;
    // A handle of its own to the object the handle referred to at the start:
    // the C runtime closes the one it had when a case reopens the stream.
    HANDLE original = nullptr;
    std::atomic<bool> elsewhere{false};
    std::atomic<std::uint64_t> redirecting_writer{0};
};

StandardHandle standard_output{STD_OUTPUT_HANDLE, StandardStream::Output};
StandardHandle standard_error{STD_ERROR_HANDLE, StandardStream::Error};

void keep_original(StandardHandle& standard) {
    const HANDLE current = ::GetStdHandle(standard.which);
    if (current == nullptr || current == INVALID_HANDLE_VALUE) return;
    HANDLE copy = nullptr;
    if (::DuplicateHandle(::GetCurrentProcess(), current, ::GetCurrentProcess(), &copy, 0, FALSE,
                          DUPLICATE_SAME_ACCESS))
        standard.original = copy;
}

void note_standard_handle(StandardHandle& standard, HANDLE handle) {
    const bool same = handle != nullptr && handle != INVALID_HANDLE_VALUE && standard.original != nullptr &&
                      same_object(handle, standard.original);
    standard.redirecting_writer.store(same ? 0 : installed_route.writer());
    standard.elsewhere.store(!same);
}

BOOL WINAPI set_std_handle(DWORD which, HANDLE handle) {
    const BOOL set = original_set_std_handle()(which, handle);
    const DWORD error = ::GetLastError();
    if (set != FALSE) {
        if (which == STD_OUTPUT_HANDLE) note_standard_handle(standard_output, handle);
        if (which == STD_ERROR_HANDLE) note_standard_handle(standard_error, handle);
    }
    ::SetLastError(error);
    return set;
}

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
        for (const StandardHandle* standard : {&standard_output, &standard_error}) {
            if (handle != ::GetStdHandle(standard->which)) continue;
            if (!standard->elsewhere.load() || standard->redirecting_writer.load() != installed_route.writer())
                stream = standard->stream;
            break;
        }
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

// Outside the unnamed namespace, as print_wide is: the linker's replacements
// of mingw-w64's printf family, at the end of this file, call them.
bool is_standard(FILE* stream) { return stream == stdout || stream == stderr; }

}  // namespace runner::capture

// The program's import table entry of the C runtime's freopen, which the
// loader filled in with the function's address in its DLL.
extern "C" void* __imp_freopen;

namespace runner::capture {
namespace {

// The C runtime DLL that this program's stdio functions come from. Found on
// the first call, which comes before the entry is pointed at the runner's
// own function.
HMODULE c_runtime() {
    static const HMODULE runtime = [] {
        HMODULE found = nullptr;
        (void)::GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(__imp_freopen), &found);
        return found;
    }();
    return runtime;
}

using LockFunction = void(__cdecl*)(FILE*);

// The C runtime DLL's own stream lock, which its functions take, found by
// name: the static C library's function of that name may be a stand-in.
struct StreamLocking {
    LockFunction lock = &::_lock_file;
    LockFunction unlock = &::_unlock_file;
};

const StreamLocking& stream_locking() {
    static const StreamLocking locking = [] {
        StreamLocking found;
        if (HMODULE runtime = c_runtime()) {
            FARPROC lock = ::GetProcAddress(runtime, "_lock_file");
            FARPROC unlock = ::GetProcAddress(runtime, "_unlock_file");
            if (lock != nullptr && unlock != nullptr) {
                found.lock = reinterpret_cast<LockFunction>(reinterpret_cast<void (*)()>(lock));
                found.unlock = reinterpret_cast<LockFunction>(reinterpret_cast<void (*)()>(unlock));
            }
        }
        return found;
    }();
    return locking;
}

class StreamLock {
public:
    explicit StreamLock(FILE* stream) : stream_(stream) { stream_locking().lock(stream_); }
    ~StreamLock() { stream_locking().unlock(stream_); }
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

private:
    FILE* stream_;
};

// A reopened stdout or stderr gets the C runtime's default buffer and mode
// again; it is made as before at once, or the next cases' writes would wait
// in one buffer and reach the route on whichever thread fills it.
using FreopenFunction = FILE*(__cdecl*)(const char*, const char*, FILE*);
using WideFreopenFunction = FILE*(__cdecl*)(const wchar_t*, const wchar_t*, FILE*);
FreopenFunction original_freopen = nullptr;
WideFreopenFunction original_wide_freopen = nullptr;

// Under the stream's lock, which every write through the C streams takes:
// the C runtime closes the stream before it opens it again, and a write of
// another thread in between would fail.
FILE* __cdecl reopen(const char* path, const char* mode, FILE* stream) {
    if (!is_standard(stream)) return original_freopen(path, mode, stream);
    StreamLock lock(stream);
    FILE* reopened = original_freopen(path, mode, stream);
    if (reopened != nullptr) unbuffer_c_stream(reopened);
    return reopened;
}

FILE* __cdecl reopen_wide(const wchar_t* path, const wchar_t* mode, FILE* stream) {
    if (!is_standard(stream)) return original_wide_freopen(path, mode, stream);
    StreamLock lock(stream);
    FILE* reopened = original_wide_freopen(path, mode, stream);
    if (reopened != nullptr) unbuffer_c_stream(reopened);
    return reopened;
}

// _dup2 closes the descriptor it duplicates onto first: done under the lock
// of the stream that writes descriptor 1 or 2, for the same reason.
using Dup2Function = int(__cdecl*)(int, int);
Dup2Function original_dup2 = nullptr;

int __cdecl duplicate_onto(int from, int to) {
    FILE* stream = to == 1 ? stdout : to == 2 ? stderr : nullptr;
    if (stream == nullptr) return original_dup2(from, to);
    StreamLock lock(stream);
    return original_dup2(from, to);
}

// The wide output functions of the C runtime, on stdout and stderr: their text
// is written as UTF-8 through the narrow stream, under the stream's lock. A
// character at a time (as the wide printf of mingw-w64 and the wide C++
// streams write) keeps the first half of a surrogate pair until the second.
using PutWideFunction = wint_t(__cdecl*)(wchar_t, FILE*);
using PutsWideFunction = int(__cdecl*)(const wchar_t*, FILE*);
using PrintWideFunction = int(__cdecl*)(FILE*, const wchar_t*, va_list);
PutWideFunction original_fputwc = nullptr;
PutWideFunction original_putwc = nullptr;
PutsWideFunction original_fputws = nullptr;
PrintWideFunction original_vfwprintf = nullptr;

// Per stream, guarded by the stream's lock.
wchar_t pending_high_surrogate[2] = {0, 0};

wchar_t& pending_for(FILE* stream) { return pending_high_surrogate[stream == stdout ? 0 : 1]; }

// Writes `wide` to the standard `stream` as UTF-8; the caller holds its lock.
bool write_wide(FILE* stream, std::wstring_view wide) {
    std::wstring text;
    wchar_t& pending = pending_for(stream);
    if (pending != 0) text.push_back(std::exchange(pending, L'\0'));
    text.append(wide);
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) {
        pending = text.back();
        text.pop_back();
    }
    if (text.empty()) return true;
    const std::string utf8 = platform::windows::to_utf8_lossy(text);
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

wint_t put_wide(wchar_t character, FILE* stream) {
    try {
        StreamLock lock(stream);
        return write_wide(stream, std::wstring_view(&character, 1)) ? static_cast<wint_t>(character) : WEOF;
    } catch (...) {
        return WEOF;
    }
}

wint_t __cdecl fputwc_routed(wchar_t character, FILE* stream) {
    return is_standard(stream) ? put_wide(character, stream) : original_fputwc(character, stream);
}

wint_t __cdecl putwc_routed(wchar_t character, FILE* stream) {
    return is_standard(stream) ? put_wide(character, stream) : original_putwc(character, stream);
}

int __cdecl fputws_routed(const wchar_t* text, FILE* stream) {
    if (!is_standard(stream)) return original_fputws(text, stream);
    try {
        StreamLock lock(stream);
        return write_wide(stream, text) ? 0 : static_cast<int>(WEOF);
    } catch (...) {
        return static_cast<int>(WEOF);
    }
}

}  // namespace

using WideFormatFunction = int(__cdecl*)(wchar_t*, std::size_t, const wchar_t*, va_list);

// Formats with `format_into`, the formatting of the function taken over, so
// that conversions mean what they mean to it.
int print_wide(FILE* stream, const wchar_t* format, va_list arguments, WideFormatFunction format_into) {
    try {
        std::wstring text(256, L'\0');
        for (;;) {
            va_list copy;
            va_copy(copy, arguments);
            const int count = format_into(text.data(), text.size(), format, copy);
            va_end(copy);
            if (count >= 0 && static_cast<std::size_t>(count) < text.size()) {
                text.resize(static_cast<std::size_t>(count));
                break;
            }
            if (count < 0 && text.size() > (std::size_t{1} << 26)) return -1;
            text.resize(count >= 0 ? static_cast<std::size_t>(count) + 1 : text.size() * 2);
        }
        StreamLock lock(stream);
        return write_wide(stream, text) ? static_cast<int>(text.size()) : -1;
    } catch (...) {
        return -1;
    }
}

namespace {

int __cdecl runtime_format(wchar_t* text, std::size_t size, const wchar_t* format, va_list arguments) {
    return ::_vsnwprintf(text, size, format, arguments);
}

int __cdecl vfwprintf_routed(FILE* stream, const wchar_t* format, va_list arguments) {
    return is_standard(stream) ? print_wide(stream, format, arguments, runtime_format)
                               : original_vfwprintf(stream, format, arguments);
}

int __cdecl fwprintf_routed(FILE* stream, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int count = vfwprintf_routed(stream, format, arguments);
    va_end(arguments);
    return count;
}

int __cdecl vwprintf_routed(const wchar_t* format, va_list arguments) {
    return print_wide(stdout, format, arguments, runtime_format);
}

int __cdecl wprintf_routed(const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int count = print_wide(stdout, format, arguments, runtime_format);
    va_end(arguments);
    return count;
}

wint_t __cdecl putwchar_routed(wchar_t character) { return put_wide(character, stdout); }

int __cdecl putws_routed(const wchar_t* text) {
    try {
        StreamLock lock(stdout);
        return write_wide(stdout, text) && write_wide(stdout, L"\n") ? 0 : static_cast<int>(WEOF);
    } catch (...) {
        return static_cast<int>(WEOF);
    }
}

// Takes over the C runtime DLL's function `name` in every module's imports;
// the original, or null when the DLL has none.
template <class Function>
Function take_over(HMODULE runtime, const char* name, void* replacement) {
    return reinterpret_cast<Function>(windows::redirect_library_imports(runtime, name, replacement));
}

void take_over_c_runtime() {
    HMODULE runtime = c_runtime();
    if (runtime == nullptr) return;
    (void)stream_locking();
    original_freopen = take_over<FreopenFunction>(runtime, "freopen", reinterpret_cast<void*>(&reopen));
    original_wide_freopen = take_over<WideFreopenFunction>(runtime, "_wfreopen", reinterpret_cast<void*>(&reopen_wide));
    original_dup2 = take_over<Dup2Function>(runtime, "_dup2", reinterpret_cast<void*>(&duplicate_onto));
    original_fputwc = take_over<PutWideFunction>(runtime, "fputwc", reinterpret_cast<void*>(&fputwc_routed));
    original_putwc = take_over<PutWideFunction>(runtime, "putwc", reinterpret_cast<void*>(&putwc_routed));
    original_fputws = take_over<PutsWideFunction>(runtime, "fputws", reinterpret_cast<void*>(&fputws_routed));
    original_vfwprintf = take_over<PrintWideFunction>(runtime, "vfwprintf", reinterpret_cast<void*>(&vfwprintf_routed));
    (void)take_over<void*>(runtime, "fwprintf", reinterpret_cast<void*>(&fwprintf_routed));
    (void)take_over<void*>(runtime, "vwprintf", reinterpret_cast<void*>(&vwprintf_routed));
    (void)take_over<void*>(runtime, "wprintf", reinterpret_cast<void*>(&wprintf_routed));
    (void)take_over<void*>(runtime, "putwchar", reinterpret_cast<void*>(&putwchar_routed));
    (void)take_over<void*>(runtime, "_fputwchar", reinterpret_cast<void*>(&putwchar_routed));
    (void)take_over<void*>(runtime, "_putws", reinterpret_cast<void*>(&putws_routed));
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
        std::cout.rdbuf(new RoutingStreambuf(route, StandardStream::Output, stdout));
        std::cerr.rdbuf(new RoutingStreambuf(route, StandardStream::Error, stderr));
        std::clog.rdbuf(new RoutingStreambuf(route, StandardStream::Error, stderr));
        installed_route = route;
        keep_original(standard_output);
        keep_original(standard_error);
        (void)same_object(nullptr, nullptr);
        (void)original_write_file();
        (void)original_write_console_a();
        (void)original_write_console_w();
        (void)original_set_std_handle();
        windows::redirect_imports("WriteFile", reinterpret_cast<void*>(&write_file));
        windows::redirect_imports("WriteConsoleA", reinterpret_cast<void*>(&write_console_a));
        windows::redirect_imports("WriteConsoleW", reinterpret_cast<void*>(&write_console_w));
        windows::redirect_imports("SetStdHandle", reinterpret_cast<void*>(&set_std_handle));
        take_over_c_runtime();
        return true;
    }();
    (void)routed;
}

}  // namespace runner::capture

// mingw-w64's own printf family (what printf, fprintf and their wide forms
// are in a C++ program) writes an unbuffered stream a character at a time,
// without the stream's lock: on stdout and stderr each call is formatted
// first, with the same functions, and written whole, as one write of the C
// library. Calls reach these through the linker's wrapping (see the runner's
// link options).
extern "C" {
int __real___mingw_vfprintf(FILE* stream, const char* format, va_list arguments);
int __real___mingw_vfwprintf(FILE* stream, const wchar_t* format, va_list arguments);

int __wrap___mingw_vfprintf(FILE* stream, const char* format, va_list arguments) {
    if (!runner::capture::is_standard(stream)) return __real___mingw_vfprintf(stream, format, arguments);
    try {
        va_list copy;
        va_copy(copy, arguments);
        const int count = ::__mingw_vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (count < 0) return count;
        std::string text(static_cast<std::size_t>(count) + 1, '\0');
        (void)::__mingw_vsnprintf(text.data(), text.size(), format, arguments);
        text.pop_back();
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size() ? count : -1;
    } catch (...) {
        return -1;
    }
}

int __wrap___mingw_vfwprintf(FILE* stream, const wchar_t* format, va_list arguments) {
    if (!runner::capture::is_standard(stream)) return __real___mingw_vfwprintf(stream, format, arguments);
    return runner::capture::print_wide(stream, format, arguments, ::__mingw_vsnwprintf);
}

int __wrap___mingw_vprintf(const char* format, va_list arguments) {
    return __wrap___mingw_vfprintf(stdout, format, arguments);
}

int __wrap___mingw_vwprintf(const wchar_t* format, va_list arguments) {
    return __wrap___mingw_vfwprintf(stdout, format, arguments);
}
}

// The C++ streams stay synchronised with the C streams whatever a case asks:
// unsynchronised, they would get buffers of their own, written past the route
// when full or at exit. The setting is kept and answered. Calls reach this
// through the linker's wrapping of the C++ runtime's function (see the
// runner's link options): it cannot be defined a second time beside the
// static C++ runtime.
namespace {
std::atomic<bool> streams_said_synchronised{true};
}  // namespace

extern "C" bool __wrap__ZNSt8ios_base15sync_with_stdioEb(bool synchronised) {
    return streams_said_synchronised.exchange(synchronised);
}

namespace runner::capture {

// There is no fork here.
void keep_route_in_forked_child() {}

}  // namespace runner::capture
