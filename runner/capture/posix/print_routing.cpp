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

#include <fcntl.h>
#include <pthread.h>
#include <stdio_ext.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <ios>
#include <mutex>
#include <string>

#include "runner/capture/print_routing.hpp"
#include "runner/platform/posix/next_definition.hpp"

namespace runner::capture {
namespace {

// What a descriptor refers to: the same open file for as long as these stay.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;

    bool operator==(const FileIdentity&) const = default;
};

// Leaves errno as it was: the write that asks must not change it.
FileIdentity identity_of(int fd) {
    const int before = errno;
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    errno = before;
    if (!known) return {};
    return {status.st_dev, status.st_ino, true};
}

// Where a write to a standard descriptor goes, as the hooks below last found
// it. Every way a program points descriptor 1 or 2 elsewhere passes through
// one of them (dup2, dup3, freopen) or closes the descriptor first (close,
// close_range, closefrom, fclose), so a write needs no system call to know:
// only after a close the route could not stand in for is the kernel asked,
// until a write finds the descriptor open again.
enum class Standing : std::uint64_t {
    Original,      // where it was when the route was installed: routed
    RedirectedBy,  // pointed elsewhere by one writer: routed for all others
    ClosedBy,      // closed by some writers, held by a placeholder: routed for all others
    Elsewhere,     // changed by other means: written as it stands by everyone
    Unsure,        // closed since, or not known: asked on every write
};

constexpr unsigned standing_bits = 3;

// A standing and, for RedirectedBy, the writer, in one word that
// a write reads without a lock.
constexpr std::uint64_t packed(Standing standing, std::uint64_t writer = 0) {
    return writer << standing_bits | static_cast<std::uint64_t>(standing);
}

Standing standing_of(std::uint64_t word) {
    return static_cast<Standing>(word & ((std::uint64_t{1} << standing_bits) - 1));
}

std::uint64_t writer_of(std::uint64_t word) { return word >> standing_bits; }

// A standard descriptor as the route saw it installed, and the last time a
// writer of the program pointed it elsewhere through dup2, dup3 or freopen.
struct DescriptorRecord {
    FileIdentity original;
    FileIdentity redirected_to;
    std::uint64_t redirected_by = 0;
    std::atomic<std::uint64_t> standing{packed(Standing::Unsure)};
    // While ClosedBy: the writers that closed it, each plus one (0: a free
    // slot), read without a lock. Ids are never reused; once every slot is
    // taken, the oldest closer is written for as if it had not closed.
    std::array<std::atomic<std::uint64_t>, 16> closers{};
    std::size_t next_closer = 0;

    bool closed_for(std::uint64_t writer) const {
        for (const auto& closer : closers)
            if (closer.load(std::memory_order_acquire) == writer + 1) return true;
        return false;
    }
    // Called with the route's mutex held.
    void add_closer(std::uint64_t writer) {
        closers[next_closer].store(writer + 1, std::memory_order_release);
        next_closer = (next_closer + 1) % closers.size();
    }
    void forget_closers() {
        for (auto& closer : closers) closer.store(0, std::memory_order_relaxed);
        next_closer = 0;
    }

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

// Found at a hook's first call, which must leave errno as the C library would.
template <class Function>
Function* next_definition(const char* name) {
    const int before = errno;
    auto* found = reinterpret_cast<Function*>(platform::posix::next_definition_of(name));
    errno = before;
    return found;
}

// Each hook's own copy of the definition it stands in front of: the C
// library's, or a sanitizer's interceptor that wraps it in turn.
#define RUNNER_NEXT(name) static auto* const next = next_definition<decltype(name)>(#name)
#define RUNNER_NEXT_AS(name, local) static auto* const local = next_definition<decltype(name)>(#name)

std::atomic<RouteState*> installed_route{nullptr};

// How many writers' streams carry the mark: while none does, which is
// nearly always, a write need not look.
std::atomic<int> unwritable_marks{0};

// Null for a writer whose states are not kept.
std::atomic<std::uint8_t>* stream_state(RouteState* state, StandardStream which) {
    std::atomic<std::uint8_t>* states = state->route.states();
    if (states == nullptr) return nullptr;
    return which == StandardStream::Output ? &states[0] : &states[1];
}

std::uint8_t orientation_of(const std::atomic<std::uint8_t>* state) {
    return state != nullptr ? state->load(std::memory_order_relaxed) & stream_orientation : 0;
}

// Gives the writer's stream the orientation `wanted` unless it has one, as
// the C library's functions orient a stream at their first write; answers
// whether the stream now has that orientation.
bool orient(std::atomic<std::uint8_t>* state, std::uint8_t wanted) {
    return state == nullptr || orient_stream(*state, wanted);
}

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
        // Open again, for every writer.
        record->forget_closers();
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

// A reopened standard stream starts unoriented, and writable or not as
// its new mode says, for the writer that reopened it; the other writers'
// states stay as they are.
void note_reopened(FILE* stream) {
    RouteState* state = active_route();
    if (state == nullptr || (stream != stdout && stream != stderr) || ::getpid() != state->process) return;
    std::atomic<std::uint8_t>* reopened =
        stream_state(state, stream == stdout ? StandardStream::Output : StandardStream::Error);
    if (reopened == nullptr) return;
    const bool writable = ::__fwritable(stream) != 0;
    const std::uint8_t before = reopened->exchange(writable ? 0 : stream_reopened_unwritable);
    const bool was_marked = (before & stream_reopened_unwritable) != 0;
    if (was_marked && writable) unwritable_marks.fetch_sub(1);
    if (!was_marked && !writable) unwritable_marks.fetch_add(1);
}

void note_closed_range(unsigned int first, unsigned int last) {
    for (int fd : {STDOUT_FILENO, STDERR_FILENO})
        if (static_cast<unsigned int>(fd) >= first && static_cast<unsigned int>(fd) <= last) note_closed(fd);
}

enum class CloseTaken { No, Closed, AlreadyClosed };

// A writer's close of descriptor 0, 1 or 2 in this process closes it for that
// writer alone: the descriptor stays taken by a placeholder, so that no file
// or pipe that the runner or another case opens next lands on it and receives
// everyone's output, while the other writers stay routed. The placeholder is
// open for the other direction, so that the closing writer's reads and writes
// through it fail as on a closed descriptor, and closed on exec, so that a
// program it starts finds the descriptor closed. No when the close is not
// one to stand in for, or no placeholder could be opened: the caller closes
// for real.
CloseTaken take_part_in_close(int fd) {
    if (fd < STDIN_FILENO || fd > STDERR_FILENO) return CloseTaken::No;
    RouteState* state = active_route();
    if (state == nullptr || ::getpid() != state->process) return CloseTaken::No;
    std::lock_guard lock(state->mutex);
    DescriptorRecord* record = state->record_of(fd);
    const std::uint64_t writer = state->route.writer();
    const bool closed_before =
        record != nullptr && standing_of(record->standing.load(std::memory_order_relaxed)) == Standing::ClosedBy;
    if (closed_before && record->closed_for(writer)) return CloseTaken::AlreadyClosed;
    const int placeholder = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (placeholder < 0) return CloseTaken::No;
    if (placeholder != fd) {
        // Not through the dup3 below, which would take it for a redirection.
        RUNNER_NEXT(dup3);
        const int replaced = next(placeholder, fd, O_CLOEXEC);
        ::close(placeholder);
        if (replaced < 0) return CloseTaken::No;
    }
    if (record != nullptr) {
        if (!closed_before) record->forget_closers();
        record->add_closer(writer);
        record->standing.store(packed(Standing::ClosedBy), std::memory_order_release);
    }
    return CloseTaken::Closed;
}

// Closes a descriptor as close(2) does, standing in for descriptors 0 to 2.
int close_descriptor(int fd, int (*pass_on)(int)) {
    switch (take_part_in_close(fd)) {
        case CloseTaken::Closed: return 0;
        case CloseTaken::AlreadyClosed: errno = EBADF; return -1;
        case CloseTaken::No: break;
    }
    const int result = pass_on(fd);
    // Closed even when the call fails with EINTR, as Linux does it.
    if (fd == STDOUT_FILENO || fd == STDERR_FILENO) note_closed(fd);
    return result;
}

// The part of a range of descriptors above the standard ones, after standing
// in for the standard ones it covers: the rest is closed for real.
unsigned int close_standard_part(unsigned int first, unsigned int last, int (*pass_on)(int)) {
    for (unsigned int fd = first; fd <= STDERR_FILENO && fd <= last; ++fd)
        (void)close_descriptor(static_cast<int>(fd), pass_on);
    return std::max(first, static_cast<unsigned int>(STDERR_FILENO + 1));
}

// Asks the kernel what the descriptor is now, and remembers the answer once
// the descriptor is open: from then on only a hook can change it.
std::uint64_t settled_standing(RouteState* state, int fd) {
    std::lock_guard lock(state->mutex);
    DescriptorRecord& record = *state->record_of(fd);
    record.settle(identity_of(fd));
    return record.standing.load(std::memory_order_relaxed);
}

// Where a writer's writes to a standard stream it closed go: nowhere, failing
// as on a closed descriptor. Not on to the C library, whose buffer the stream
// shares with every writer: bytes stuck there would go out with someone
// else's next flush.
bool refuse_write(StandardStream /*stream*/, std::string_view /*bytes*/) {
    errno = EBADF;
    return false;
}

// Nothing of the closed writer's is held back, so there is nothing to fail.
bool nothing_to_flush(StandardStream /*stream*/) { return true; }

std::uint64_t no_writer() { return 0; }

// A closed stream keeps no orientation of its own: its writes fail before one matters.
std::atomic<std::uint8_t>* no_states() { return nullptr; }

RouteState& closed_route() {
    static auto* const closed = [] {
        auto* state = new RouteState;
        state->route =
            PrintRoute{.write = refuse_write, .flush = nothing_to_flush, .writer = no_writer, .states = no_states};
        return state;
    }();
    return *closed;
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
    // A stream the writer reopened for reading fails its writes in the C
    // library, wherever its descriptor points since.
    if (unwritable_marks.load(std::memory_order_relaxed) != 0)
        if (const std::atomic<std::uint8_t>* stream_state_now = stream_state(state, *which);
            stream_state_now != nullptr &&
            (stream_state_now->load(std::memory_order_relaxed) & stream_reopened_unwritable) != 0)
            return nullptr;
    std::uint64_t word = state->record_of(fd)->standing.load(std::memory_order_acquire);
    if (standing_of(word) == Standing::Unsure) word = settled_standing(state, fd);
    switch (standing_of(word)) {
        case Standing::Original: return state;
        case Standing::RedirectedBy: return writer_of(word) != state->route.writer() ? state : nullptr;
        case Standing::ClosedBy:
            return state->record_of(fd)->closed_for(state->route.writer()) ? &closed_route() : state;
        case Standing::Elsewhere:
        case Standing::Unsure: break;
    }
    return nullptr;
}

// The writer's stream is oriented to bytes, or cannot be, as with the C
// library's byte functions.
bool narrow_stream(RouteState* state, StandardStream which) {
    return orient(stream_state(state, which), stream_narrow);
}

bool wide_stream(RouteState* state, StandardStream which) { return orient(stream_state(state, which), stream_wide); }

// A format that fails (an encoding error in a wide argument, say) has
// printed what came before the failure, as on a stream of the program.
int routed_failed_print(RouteState* state, StandardStream which, const char* format, va_list arguments) {
    const int error = errno;
    char* bytes = nullptr;
    std::size_t size = 0;
    if (FILE* memory = ::open_memstream(&bytes, &size)) {
        RUNNER_NEXT(vfprintf);
        (void)next(memory, format, arguments);
        if (std::fclose(memory) == 0 && size != 0 && !state->route.write(which, std::string_view(bytes, size))) {
            std::free(bytes);
            return -1;
        }
        std::free(bytes);
    }
    errno = error;
    return -1;
}

// Formats on the stack when the text is short, as most printed lines are: a
// heap block per line would cost more than the write itself. A stream that
// its writer's wide prints oriented refuses it, without an errno, as the C
// library's does.
int routed_print(RouteState* state, StandardStream which, const char* format, va_list arguments) {
    if (!narrow_stream(state, which)) return -1;
    const int before = errno;
    char small[512];
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) return routed_failed_print(state, which, format, arguments);
    std::string large;
    std::string_view text(small, static_cast<std::size_t>(length));
    if (static_cast<std::size_t>(length) >= sizeof small) {
        large.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, arguments);
        large.resize(static_cast<std::size_t>(length));
        text = large;
    }
    if (!state->route.write(which, text)) return -1;
    errno = before;
    return length;
}

// A wide character as the C library writes it to a stream in the calling
// thread's locale: its multibyte form, or '?' where the locale has none.
void append_converted(std::string& text, wchar_t character) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t shift{};
    const std::size_t length = std::wcrtomb(bytes, character, &shift);
    if (length == static_cast<std::size_t>(-1))
        text.push_back('?');
    else
        text.append(bytes, length);
}

// Wide text as the C library's stream converts it.
bool write_converted(RouteState* state, StandardStream which, const wchar_t* characters, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) append_converted(text, characters[i]);
    return state->route.write(which, text);
}

// The bytes of a file, a part at a time.
bool write_file(RouteState* state, StandardStream which, int fd) {
    char part[65536];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(fd, part, sizeof part, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!state->route.write(which, std::string_view(part, static_cast<std::size_t>(got)))) return false;
        offset += got;
    }
}

// A wide print too long for the stack, or one that fails: the C library
// prints it into a stream of its own on a file in memory, converting it a
// buffer at a time, and the file's bytes follow. What it printed before an
// encoding error is written as well, as on a stream of the program.
int routed_long_wide_print(RouteState* state, StandardStream which, const wchar_t* format, va_list arguments) {
    int fd = ::memfd_create("wide print", MFD_CLOEXEC);
    if (fd < 0) return -1;
    // Never in the place of a standard descriptor that a case closed.
    if (fd <= STDERR_FILENO) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(fd);
        if (moved < 0) return -1;
        fd = moved;
    }
    FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        ::close(fd);
        return -1;
    }
    RUNNER_NEXT(vfwprintf);
    const int result = next(file, format, arguments);
    const int print_error = errno;
    const bool written = std::fflush(file) == 0 && write_file(state, which, fd);
    std::fclose(file);
    if (!written) return -1;
    errno = print_error;
    return result;
}

// A wide print answers the number of wide characters it wrote; a stream its
// writer's byte writes oriented refuses it. Formatted on the stack when it
// is short, as most printed lines are.
int routed_wide_print(RouteState* state, StandardStream which, const wchar_t* format, va_list arguments) {
    if (!wide_stream(state, which)) return -1;
    const int before = errno;
    wchar_t small[256];
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vswprintf(small, sizeof small / sizeof small[0], format, copy);
    va_end(copy);
    if (length < 0) {
        // Too long for the buffer, or an encoding error: vswprintf tells
        // them apart by no other means.
        const int result = routed_long_wide_print(state, which, format, arguments);
        if (result >= 0) errno = before;
        return result;
    }
    if (!write_converted(state, which, small, static_cast<std::size_t>(length))) return -1;
    errno = before;
    return length;
}

// Oriented to bytes by the write itself (PrintRoute::write).
int routed_character(RouteState* state, StandardStream which, int character) {
    const char byte = static_cast<char>(character);
    return state->route.write(which, std::string_view(&byte, 1)) ? static_cast<unsigned char>(byte) : EOF;
}

// As the C library's, a wide character is written to a stream oriented to
// bytes as well.
wint_t routed_wide_character(RouteState* state, StandardStream which, wchar_t character) {
    (void)wide_stream(state, which);
    const int before = errno;
    std::string text;
    append_converted(text, character);
    if (!state->route.write(which, text)) return WEOF;
    errno = before;
    return static_cast<wint_t>(character);
}

int routed_wide_text(RouteState* state, StandardStream which, const wchar_t* characters) {
    if (!wide_stream(state, which)) return -1;
    const int before = errno;
    std::string text;
    for (const wchar_t* c = characters; *c != L'\0'; ++c) append_converted(text, *c);
    if (!state->route.write(which, text)) return -1;
    errno = before;
    return 1;
}

int routed_text(RouteState* state, StandardStream which, const char* text) {
    if (!narrow_stream(state, which)) return EOF;
    return state->route.write(which, text) ? 1 : EOF;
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
using runner::capture::note_reopened;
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
    if (RouteState* state = route_for(stream, &which)) return runner::capture::routed_text(state, which, text);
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
    // Oriented to bytes by the write, as the C library's orients it however many.
    if (size == 0 || count == 0) {
        (void)runner::capture::narrow_stream(state, which);
        return 0;
    }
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
        if (!runner::capture::narrow_stream(state, which)) return EOF;
        std::string line = text;
        line.push_back('\n');
        // The length written, as the C library's answers it.
        const std::size_t written = line.size();
        if (!state->route.write(which, line)) return EOF;
        return written > INT_MAX ? INT_MAX : static_cast<int>(written);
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
        // The C library writes the message through a stream of its own on a
        // copy of the descriptor, which leaves standard error unoriented;
        // that stream cannot be opened on a descriptor that is not open for
        // both reading and writing, and then it writes through standard
        // error itself, orients it and leaves EINVAL behind.
        int left = error;
        bool stays_unoriented = false;
        std::atomic<std::uint8_t>* stream_state = runner::capture::stream_state(state, which);
        if (stream_state != nullptr && runner::capture::orientation_of(stream_state) == 0) {
            const int flags = ::fcntl(STDERR_FILENO, F_GETFL);
            if (flags == -1 || (flags & O_ACCMODE) != O_RDWR)
                left = EINVAL;
            else
                stays_unoriented = true;
        }
        const bool written = state->route.write(which, text);
        // The write oriented the stream, which the C library's copy spared.
        if (stays_unoriented) stream_state->fetch_and(static_cast<std::uint8_t>(~runner::capture::stream_orientation));
        // A failed write leaves its own errno, as there.
        if (written) errno = left;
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
    return runner::capture::close_descriptor(fd, next);
}

int close_range(unsigned int first, unsigned int last, int flags) {
    RUNNER_NEXT(close_range);
    RUNNER_NEXT_AS(close, close_one);
    if ((flags & CLOSE_RANGE_CLOEXEC) == 0 && first <= STDERR_FILENO && first <= last) {
        first = runner::capture::close_standard_part(first, last, close_one);
        if (first > last) return 0;
    }
    const int result = next(first, last, flags);
    if (result == 0 && (flags & CLOSE_RANGE_CLOEXEC) == 0) note_closed_range(first, last);
    return result;
}

void closefrom(int first) {
    RUNNER_NEXT(closefrom);
    RUNNER_NEXT_AS(close, close_one);
    unsigned int from = static_cast<unsigned int>(first < 0 ? 0 : first);
    from = runner::capture::close_standard_part(from, ~0U, close_one);
    next(static_cast<int>(from));
}

int fclose(FILE* stream) {
    RUNNER_NEXT(fclose);
    if (stream == stdin || stream == stdout || stream == stderr) {
        // The standard streams are the whole program's: closed for the
        // closing writer alone, with their descriptor (see close), while
        // they stay open for everyone else. What the closing writer left in
        // the buffer goes out first, as fclose would send it.
        const int fd = ::fileno(stream);
        const int flushed = stream == stdin ? 0 : std::fflush(stream);
        if (fd >= 0) switch (runner::capture::take_part_in_close(fd)) {
                case runner::capture::CloseTaken::Closed: return flushed;
                case runner::capture::CloseTaken::AlreadyClosed: errno = EBADF; return EOF;
                case runner::capture::CloseTaken::No: break;
            }
    }
    const int fd = stream != nullptr ? ::fileno(stream) : -1;
    if (fd >= STDIN_FILENO && fd <= STDERR_FILENO) {
        // Another stream on a standard descriptor: the stream is closed for
        // real, on a copy of the placeholder that now stands in the
        // descriptor, so that the descriptor stays taken.
        const int flushed = std::fflush(stream);
        if (runner::capture::take_part_in_close(fd) == runner::capture::CloseTaken::Closed) {
            const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            if (copy >= 0) {
                stream->_fileno = copy;
                const int result = next(stream);
                return flushed == 0 ? result : EOF;
            }
        }
    }
    const int result = next(stream);
    if (fd == STDOUT_FILENO || fd == STDERR_FILENO) note_closed(fd);
    return result;
}

FILE* freopen(const char* path, const char* mode, FILE* stream) {
    RUNNER_NEXT(freopen);
    FILE* reopened = next(path, mode, stream);
    if (reopened != nullptr) {
        note_redirection(::fileno(reopened));
        note_reopened(reopened);
    }
    return reopened;
}

FILE* freopen64(const char* path, const char* mode, FILE* stream) {
    RUNNER_NEXT(freopen64);
    FILE* reopened = next(path, mode, stream);
    if (reopened != nullptr) {
        note_redirection(::fileno(reopened));
        note_reopened(reopened);
    }
    return reopened;
}

int fwide(FILE* stream, int mode) {
    StandardStream which{};
    RouteState* state = route_for(stream, &which);
    if (std::atomic<std::uint8_t>* stream_state =
            state != nullptr ? runner::capture::stream_state(state, which) : nullptr) {
        if (mode != 0)
            (void)runner::capture::orient(stream_state,
                                          mode > 0 ? runner::capture::stream_wide : runner::capture::stream_narrow);
        const std::uint8_t orientation = runner::capture::orientation_of(stream_state);
        return orientation == runner::capture::stream_wide ? 1 : orientation == runner::capture::stream_narrow ? -1 : 0;
    }
    RUNNER_NEXT(fwide);
    return next(stream, mode);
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
