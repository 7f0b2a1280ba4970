// The print facilities are taken part in where every one of their writes
// passes: this program defines the C library's output functions, so they come
// before the C library's own for every caller (the C++ library's standard
// streams included, which write through fwrite, putc and putwc), and each
// decides on the writing thread whether the bytes go to the route or on to
// the C library. `stdout` and `stderr` are never replaced, so fileno, freopen,
// setvbuf, fwide and clearerr keep working on them as in any program.

// The C library's headers define some of these functions inline when
// optimising (vprintf, putchar, fputc_unlocked), and the fortified headers
// define printf and its kind as inline wrappers: either would stand in the
// way of the definitions below.
#undef _FORTIFY_SOURCE
#ifndef __NO_INLINE__
#define __NO_INLINE__ 1
#endif

#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <ios>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runner/capture/print_routing.hpp"
#include "runner/vocabulary/utf8.hpp"

namespace runner::capture {
namespace {

// What a descriptor refers to: the same open file for as long as these stay.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity_of(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return {};
    return {status.st_dev, status.st_ino, true};
}

// Where a write to a standard descriptor goes, as the hooks below last found
// it. Every way a program points descriptor 1 or 2 elsewhere passes through
// one of them (dup2, dup3, freopen) or closes the descriptor first (close,
// close_range, closefrom, fclose), so a write needs no system call to know:
// only after a close is the kernel asked, until a write finds the descriptor
// open again.
enum class Standing : std::uint64_t {
    Original,      // where it was when the route was installed: routed
    RedirectedBy,  // pointed elsewhere by one writer: routed for all others
    Elsewhere,     // changed by other means: written as it stands by everyone
    Unsure,        // closed since, or not known: asked on every write
};

// A standing and, for RedirectedBy, the writer, in one word that a write
// reads without a lock.
constexpr std::uint64_t packed(Standing standing, std::uint64_t writer = 0) {
    return writer << 2 | static_cast<std::uint64_t>(standing);
}

Standing standing_of(std::uint64_t word) { return static_cast<Standing>(word & 3); }

std::uint64_t writer_of(std::uint64_t word) { return word >> 2; }

// A standard descriptor as the route saw it installed, and the last time a
// writer of the program pointed it elsewhere through dup2, dup3 or freopen.
struct DescriptorRecord {
    FileIdentity original;
    FileIdentity redirected_to;
    std::uint64_t redirected_by = 0;
    std::atomic<std::uint64_t> standing{packed(Standing::Unsure)};

    // Called with the route's mutex held, with what the descriptor now is.
    void settle(const FileIdentity& now) {
        std::uint64_t word = packed(Standing::Unsure);
        if (now.known && original.known && now == original)
            word = packed(Standing::Original);
        else if (now.known && now == redirected_to)
            word = packed(Standing::RedirectedBy, redirected_by);
        else if (now.known)
            word = packed(Standing::Elsewhere);
        standing.store(word, std::memory_order_release);
    }
};

struct RouteState {
    PrintRoute route{};
    // A child made by vfork shares this memory but not its descriptors: what
    // it does to its own must not change where the parent's writes go.
    pid_t process = ::getpid();
    std::mutex mutex;  // over the records' redirections and their settling
    DescriptorRecord output;
    DescriptorRecord error;

    DescriptorRecord* record_of(int fd) {
        return fd == STDOUT_FILENO ? &output : fd == STDERR_FILENO ? &error : nullptr;
    }
};

std::atomic<RouteState*> installed_route{nullptr};

// A child forked without exec is a program of its own: it writes to its
// descriptors, and never waits on a lock some thread of its parent held.
std::atomic<bool> in_forked_child{false};

void forget_route_in_child() { in_forked_child.store(true); }

RouteState* active_route() {
    RouteState* state = installed_route.load(std::memory_order_acquire);
    return state != nullptr && !in_forked_child.load(std::memory_order_relaxed) ? state : nullptr;
}

// Notes who pointed a standard descriptor elsewhere, so that its own writes
// follow the redirection while every other writer's stay routed.
void note_redirection(int fd) {
    RouteState* state = active_route();
    if (state == nullptr || state->record_of(fd) == nullptr || ::getpid() != state->process) return;
    std::lock_guard lock(state->mutex);
    if (DescriptorRecord* record = state->record_of(fd)) {
        record->redirected_to = identity_of(fd);
        record->redirected_by = state->route.writer();
        record->settle(record->redirected_to);
    }
}

// After a close the descriptor may be opened again by any call that makes
// one (open, pipe, socket, dup, ...): the writes ask until one finds it open.
void note_closed(int fd) {
    RouteState* state = active_route();
    if (state == nullptr || state->record_of(fd) == nullptr || ::getpid() != state->process) return;
    std::lock_guard lock(state->mutex);
    if (DescriptorRecord* record = state->record_of(fd))
        record->standing.store(packed(Standing::Unsure), std::memory_order_release);
}

void note_closed_range(unsigned int first, unsigned int last) {
    for (int fd : {STDOUT_FILENO, STDERR_FILENO})
        if (static_cast<unsigned int>(fd) >= first && static_cast<unsigned int>(fd) <= last) note_closed(fd);
}

// Asks the kernel what the descriptor is now, and remembers the answer once
// the descriptor is open: from then on only a hook can change it.
std::uint64_t settled_standing(RouteState* state, int fd) {
    std::lock_guard lock(state->mutex);
    DescriptorRecord& record = *state->record_of(fd);
    record.settle(identity_of(fd));
    return record.standing.load(std::memory_order_relaxed);
}

// The route for a write to `stream`, or null when the write goes on to the C
// library: no route yet, a forked child, a stream other than the standard
// ones, or one pointed elsewhere by the writer itself or by means the route
// cannot tell (a descriptor closed and opened again, say).
RouteState* route_for(FILE* stream, StandardStream* which) {
    RouteState* state = active_route();
    if (state == nullptr || stream == nullptr) return nullptr;
    int fd = -1;
    if (stream == stdout) {
        *which = StandardStream::Output;
        fd = STDOUT_FILENO;
    } else if (stream == stderr) {
        *which = StandardStream::Error;
        fd = STDERR_FILENO;
    } else {
        return nullptr;
    }
    if (::fileno(stream) != fd) return nullptr;
    std::uint64_t word = state->record_of(fd)->standing.load(std::memory_order_acquire);
    if (standing_of(word) == Standing::Unsure) word = settled_standing(state, fd);
    switch (standing_of(word)) {
        case Standing::Original: return state;
        case Standing::RedirectedBy: return writer_of(word) != state->route.writer() ? state : nullptr;
        case Standing::Elsewhere:
        case Standing::Unsure: break;
    }
    return nullptr;
}

template <class Function>
Function* next_definition(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

// Each hook's own copy of the definition it stands in front of: the C
// library's, or a sanitizer's interceptor that wraps it in turn.
#define RUNNER_NEXT(name) static auto* const next = next_definition<decltype(name)>(#name)

void append_wide(std::string& text, wchar_t character) { append_utf8(text, static_cast<char32_t>(character)); }

struct WideText {
    std::string utf8;
    int characters = 0;
};

// A wide format's result as UTF-8; nothing when it cannot be formatted.
std::optional<WideText> formatted_wide(const wchar_t* format, va_list arguments) {
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list copy;
        va_copy(copy, arguments);
        const int length = std::vswprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        if (length >= 0) {
            WideText text{.utf8 = {}, .characters = length};
            for (int i = 0; i < length; ++i) append_wide(text.utf8, buffer[static_cast<std::size_t>(i)]);
            return text;
        }
        // vswprintf reports a full buffer and an encoding error alike; a
        // buffer this large means the latter.
        if (buffer.size() >= (std::size_t{1} << 26)) return std::nullopt;
        buffer.resize(buffer.size() * 4);
    }
}

// Formats on the stack when the text is short, as most printed lines are: a
// heap block per line would cost more than the write itself.
int routed_print(RouteState* state, StandardStream which, const char* format, va_list arguments) {
    char small[512];
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) return -1;
    std::string large;
    std::string_view text(small, static_cast<std::size_t>(length));
    if (static_cast<std::size_t>(length) >= sizeof small) {
        large.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, arguments);
        large.resize(static_cast<std::size_t>(length));
        text = large;
    }
    if (!state->route.write(which, text)) {
        errno = EIO;
        return -1;
    }
    return length;
}

// A wide print answers the number of wide characters it wrote.
int routed_wide_print(RouteState* state, StandardStream which, const wchar_t* format, va_list arguments) {
    std::optional<WideText> text = formatted_wide(format, arguments);
    if (!text) {
        errno = EILSEQ;
        return -1;
    }
    if (!state->route.write(which, text->utf8)) {
        errno = EIO;
        return -1;
    }
    return text->characters;
}

int routed_character(RouteState* state, StandardStream which, int character) {
    const char byte = static_cast<char>(character);
    return state->route.write(which, std::string_view(&byte, 1)) ? static_cast<unsigned char>(byte) : EOF;
}

wint_t routed_wide_character(RouteState* state, StandardStream which, wchar_t character) {
    std::string text;
    append_wide(text, character);
    return state->route.write(which, text) ? static_cast<wint_t>(character) : WEOF;
}

int routed_wide_text(RouteState* state, StandardStream which, const wchar_t* characters) {
    std::string text;
    for (const wchar_t* c = characters; *c != L'\0'; ++c) append_wide(text, *c);
    return state->route.write(which, text) ? 1 : -1;
}

// sync_with_stdio(false) would give the C++ streams buffers of their own that
// write to the descriptors directly, past the route; the setting is kept and
// answered, the streams stay synchronised.
std::atomic<bool> streams_said_synchronised{true};

}  // namespace

void route_print_functions(PrintRoute route) {
    static const bool routed = [route] {
        // What the program wrote before goes out first, in order.
        std::fflush(stdout);
        std::fflush(stderr);
        ::pthread_atfork(nullptr, nullptr, forget_route_in_child);
        auto* state = new RouteState;
        state->route = route;
        for (DescriptorRecord* record : {&state->output, &state->error}) {
            record->original = identity_of(record == &state->output ? STDOUT_FILENO : STDERR_FILENO);
            record->settle(record->original);
        }
        installed_route.store(state, std::memory_order_release);
        return true;
    }();
    (void)routed;
}

}  // namespace runner::capture

bool std::ios_base::sync_with_stdio(bool synchronised) {
    return runner::capture::streams_said_synchronised.exchange(synchronised);
}

using runner::capture::next_definition;
using runner::capture::note_closed;
using runner::capture::note_closed_range;
using runner::capture::note_redirection;
using runner::capture::route_for;
using runner::capture::RouteState;
using runner::capture::StandardStream;

// The fortified forms that _FORTIFY_SOURCE builds call; not declared without it.
extern "C" {
int __printf_chk(int flag, const char* format, ...);
int __vprintf_chk(int flag, const char* format, va_list arguments);
int __fprintf_chk(FILE* stream, int flag, const char* format, ...);
int __vfprintf_chk(FILE* stream, int flag, const char* format, va_list arguments);
int __wprintf_chk(int flag, const wchar_t* format, ...);
int __vwprintf_chk(int flag, const wchar_t* format, va_list arguments);
int __fwprintf_chk(FILE* stream, int flag, const wchar_t* format, ...);
int __vfwprintf_chk(FILE* stream, int flag, const wchar_t* format, va_list arguments);
}

namespace {

int print_to(FILE* stream, const char* format, va_list arguments) {
    StandardStream which{};
    if (RouteState* state = route_for(stream, &which))
        return runner::capture::routed_print(state, which, format, arguments);
    RUNNER_NEXT(vfprintf);
    return next(stream, format, arguments);
}

int print_to_checked(FILE* stream, int flag, const char* format, va_list arguments) {
    StandardStream which{};
    if (RouteState* state = route_for(stream, &which))
        return runner::capture::routed_print(state, which, format, arguments);
    RUNNER_NEXT(__vfprintf_chk);
    return next(stream, flag, format, arguments);
}

int wide_print_to(FILE* stream, const wchar_t* format, va_list arguments) {
    StandardStream which{};
    if (RouteState* state = route_for(stream, &which))
        return runner::capture::routed_wide_print(state, which, format, arguments);
    RUNNER_NEXT(vfwprintf);
    return next(stream, format, arguments);
}

int wide_print_to_checked(FILE* stream, int flag, const wchar_t* format, va_list arguments) {
    StandardStream which{};
    if (RouteState* state = route_for(stream, &which))
        return runner::capture::routed_wide_print(state, which, format, arguments);
    RUNNER_NEXT(__vfwprintf_chk);
    return next(stream, flag, format, arguments);
}

int put_text(FILE* stream, const char* text, int (*pass_on)(const char*, FILE*)) {
    StandardStream which{};
    if (RouteState* state = route_for(stream, &which)) return state->route.write(which, text) ? 1 : EOF;
    return pass_on(text, stream);
}

int put_character(FILE* stream, int character, int (*pass_on)(int, FILE*)) {
    StandardStream which{};
    if (RouteState* state = route_for(stream, &which))
        return runner::capture::routed_character(state, which, character);
    return pass_on(character, stream);
}

std::size_t write_items(const void* data, std::size_t size, std::size_t count, FILE* stream,
                        std::size_t (*pass_on)(const void*, std::size_t, std::size_t, FILE*)) {
    StandardStream which{};
    RouteState* state = route_for(stream, &which);
    if (state == nullptr) return pass_on(data, size, count, stream);
    if (size == 0 || count == 0) return 0;
    const std::string_view bytes(static_cast<const char*>(data), size * count);
    return state->route.write(which, bytes) ? count : 0;
}

wint_t put_wide_character(FILE* stream, wchar_t character, wint_t (*pass_on)(wchar_t, FILE*)) {
    StandardStream which{};
    if (RouteState* state = route_for(stream, &which))
        return runner::capture::routed_wide_character(state, which, character);
    return pass_on(character, stream);
}

int put_wide_text(FILE* stream, const wchar_t* text, int (*pass_on)(const wchar_t*, FILE*)) {
    StandardStream which{};
    if (RouteState* state = route_for(stream, &which)) return runner::capture::routed_wide_text(state, which, text);
    return pass_on(text, stream);
}

}  // namespace

extern "C" {

int vfprintf(FILE* stream, const char* format, va_list arguments) { return print_to(stream, format, arguments); }

int vprintf(const char* format, va_list arguments) { return print_to(stdout, format, arguments); }

int fprintf(FILE* stream, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = print_to(stream, format, arguments);
    va_end(arguments);
    return result;
}

int printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = print_to(stdout, format, arguments);
    va_end(arguments);
    return result;
}

int __vfprintf_chk(FILE* stream, int flag, const char* format, va_list arguments) {
    return print_to_checked(stream, flag, format, arguments);
}

int __vprintf_chk(int flag, const char* format, va_list arguments) {
    return print_to_checked(stdout, flag, format, arguments);
}

int __fprintf_chk(FILE* stream, int flag, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = print_to_checked(stream, flag, format, arguments);
    va_end(arguments);
    return result;
}

int __printf_chk(int flag, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = print_to_checked(stdout, flag, format, arguments);
    va_end(arguments);
    return result;
}

int vfwprintf(FILE* stream, const wchar_t* format, va_list arguments) {
    return wide_print_to(stream, format, arguments);
}

int vwprintf(const wchar_t* format, va_list arguments) { return wide_print_to(stdout, format, arguments); }

int fwprintf(FILE* stream, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = wide_print_to(stream, format, arguments);
    va_end(arguments);
    return result;
}

int wprintf(const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = wide_print_to(stdout, format, arguments);
    va_end(arguments);
    return result;
}

int __vfwprintf_chk(FILE* stream, int flag, const wchar_t* format, va_list arguments) {
    return wide_print_to_checked(stream, flag, format, arguments);
}

int __vwprintf_chk(int flag, const wchar_t* format, va_list arguments) {
    return wide_print_to_checked(stdout, flag, format, arguments);
}

int __fwprintf_chk(FILE* stream, int flag, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = wide_print_to_checked(stream, flag, format, arguments);
    va_end(arguments);
    return result;
}

int __wprintf_chk(int flag, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = wide_print_to_checked(stdout, flag, format, arguments);
    va_end(arguments);
    return result;
}

int fputs(const char* text, FILE* stream) {
    RUNNER_NEXT(fputs);
    return put_text(stream, text, next);
}

int fputs_unlocked(const char* text, FILE* stream) {
    RUNNER_NEXT(fputs_unlocked);
    return put_text(stream, text, next);
}

int puts(const char* text) {
    StandardStream which{};
    if (RouteState* state = route_for(stdout, &which)) {
        std::string line = text;
        line.push_back('\n');
        return state->route.write(which, line) ? 1 : EOF;
    }
    RUNNER_NEXT(puts);
    return next(text);
}

int fputc(int character, FILE* stream) {
    RUNNER_NEXT(fputc);
    return put_character(stream, character, next);
}

int putc(int character, FILE* stream) {
    RUNNER_NEXT(putc);
    return put_character(stream, character, next);
}

int fputc_unlocked(int character, FILE* stream) {
    RUNNER_NEXT(fputc_unlocked);
    return put_character(stream, character, next);
}

int putc_unlocked(int character, FILE* stream) {
    RUNNER_NEXT(putc_unlocked);
    return put_character(stream, character, next);
}

int putchar(int character) {
    RUNNER_NEXT(putc);
    return put_character(stdout, character, next);
}

int putchar_unlocked(int character) {
    RUNNER_NEXT(putc_unlocked);
    return put_character(stdout, character, next);
}

std::size_t fwrite(const void* data, std::size_t size, std::size_t count, FILE* stream) {
    RUNNER_NEXT(fwrite);
    return write_items(data, size, count, stream, next);
}

std::size_t fwrite_unlocked(const void* data, std::size_t size, std::size_t count, FILE* stream) {
    RUNNER_NEXT(fwrite_unlocked);
    return write_items(data, size, count, stream, next);
}

void perror(const char* prefix) {
    StandardStream which{};
    if (RouteState* state = route_for(stderr, &which)) {
        const int error = errno;
        std::string text = prefix != nullptr && *prefix != '\0' ? std::string(prefix) + ": " : std::string();
        char message[256];
        text += ::strerror_r(error, message, sizeof message);
        text += '\n';
        (void)state->route.write(which, text);
        errno = error;
        return;
    }
    RUNNER_NEXT(perror);
    next(prefix);
}

int dup2(int old_fd, int new_fd) {
    RUNNER_NEXT(dup2);
    const int result = next(old_fd, new_fd);
    if (result >= 0) note_redirection(new_fd);
    return result;
}

int dup3(int old_fd, int new_fd, int flags) {
    RUNNER_NEXT(dup3);
    const int result = next(old_fd, new_fd, flags);
    if (result >= 0) note_redirection(new_fd);
    return result;
}

int close(int fd) {
    RUNNER_NEXT(close);
    const int result = next(fd);
    // Closed even when the call fails with EINTR, as Linux does it.
    if (fd == STDOUT_FILENO || fd == STDERR_FILENO) note_closed(fd);
    return result;
}

int close_range(unsigned int first, unsigned int last, int flags) {
    RUNNER_NEXT(close_range);
    const int result = next(first, last, flags);
    if (result == 0 && (flags & CLOSE_RANGE_CLOEXEC) == 0) note_closed_range(first, last);
    return result;
}

void closefrom(int first) {
    RUNNER_NEXT(closefrom);
    next(first);
    note_closed_range(static_cast<unsigned int>(first < 0 ? 0 : first), ~0U);
}

int fclose(FILE* stream) {
    RUNNER_NEXT(fclose);
    const int fd = stream != nullptr ? ::fileno(stream) : -1;
    const int result = next(stream);
    if (fd == STDOUT_FILENO || fd == STDERR_FILENO) note_closed(fd);
    return result;
}

FILE* freopen(const char* path, const char* mode, FILE* stream) {
    RUNNER_NEXT(freopen);
    FILE* reopened = next(path, mode, stream);
    if (reopened != nullptr) note_redirection(::fileno(reopened));
    return reopened;
}

FILE* freopen64(const char* path, const char* mode, FILE* stream) {
    RUNNER_NEXT(freopen64);
    FILE* reopened = next(path, mode, stream);
    if (reopened != nullptr) note_redirection(::fileno(reopened));
    return reopened;
}

int fflush(FILE* stream) {
    RUNNER_NEXT(fflush);
    const int result = next(stream);
    // fflush(NULL) flushes every stream, the routed ones too.
    StandardStream which{};
    RouteState* state = route_for(stream == nullptr ? stdout : stream, &which);
    if (state != nullptr && !state->route.flush(which)) return EOF;
    return result;
}

wint_t fputwc(wchar_t character, FILE* stream) {
    RUNNER_NEXT(fputwc);
    return put_wide_character(stream, character, next);
}

wint_t putwc(wchar_t character, FILE* stream) {
    RUNNER_NEXT(putwc);
    return put_wide_character(stream, character, next);
}

wint_t fputwc_unlocked(wchar_t character, FILE* stream) {
    RUNNER_NEXT(fputwc_unlocked);
    return put_wide_character(stream, character, next);
}

wint_t putwc_unlocked(wchar_t character, FILE* stream) {
    RUNNER_NEXT(putwc_unlocked);
    return put_wide_character(stream, character, next);
}

wint_t putwchar(wchar_t character) {
    RUNNER_NEXT(putwc);
    return put_wide_character(stdout, character, next);
}

wint_t putwchar_unlocked(wchar_t character) {
    RUNNER_NEXT(putwc_unlocked);
    return put_wide_character(stdout, character, next);
}

int fputws(const wchar_t* text, FILE* stream) {
    RUNNER_NEXT(fputws);
    return put_wide_text(stream, text, next);
}

int fputws_unlocked(const wchar_t* text, FILE* stream) {
    RUNNER_NEXT(fputws_unlocked);
    return put_wide_text(stream, text, next);
}

}  // extern "C"

namespace runner::capture {

void keep_route_in_forked_child() {
    in_forked_child.store(false);
    if (RouteState* state = installed_route.load(std::memory_order_acquire)) state->process = ::getpid();
}

}  // namespace runner::capture
