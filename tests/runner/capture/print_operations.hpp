#pragma once

// Print operations as ordinary code does them, each measured by its answer,
// the errno it leaves and the bytes that reach the standard streams. The same
// list runs captured, as the cases of a suite (print_operations_suite.cpp),
// and on the plain C library, each in a fresh process of a program that the
// runner is no part of (print_operations_plain.cpp).

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <string>
#include <string_view>

namespace print_operations {

// What errno holds as each operation starts: a print that succeeds leaves it so.
constexpr int errno_before = EDOM;

enum class Setting {
    Captured,              // captured, into the case's buffer; plainly, into a file
    ErrorToFullUncaptured  // standard error on /dev/full, uncaptured (--no-capture)
};

struct Operation {
    const char* name;
    Setting setting;
    // Does the operation and answers what the measured call answered; errno
    // is errno_before as it starts, and an operation that does something
    // first sets it so again before the measured call.
    long (*run)();
    // Empty when the operation behaves as on the plain C library; otherwise
    // what the captured operation gives instead, as answer, errno and bytes
    // in the form of `describe` below, and the words of the documentation
    // that name the difference.
    const char* captured_instead = "";
    const char* documented_as = "";
};

// The calling thread's locale made a UTF-8 one for as long as this lives,
// leaving the rest of the process in its own. The locale itself is never
// freed: a stream oriented under it keeps converting with it.
class Utf8Locale {
public:
    Utf8Locale() : previous_(::uselocale(made())) {}
    ~Utf8Locale() { ::uselocale(previous_); }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    static locale_t made() {
        static const locale_t utf8 = ::newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
        return utf8;
    }

    locale_t previous_;
};

inline int print_through_vprintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = std::vprintf(format, arguments);
    va_end(arguments);
    return result;
}

inline int print_through_vfwprintf(FILE* stream, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = std::vfwprintf(stream, format, arguments);
    va_end(arguments);
    return result;
}

// More wide characters than 2^26, the most a buffer of the formatted text
// could hold before.
constexpr int long_wide_width = (1 << 26) + 3;

inline const Operation operations[] = {
    {"printf", Setting::Captured, [] { return long{std::printf("printf %d\n", 42)}; }},
    {"fprintf_stdout", Setting::Captured, [] { return long{std::fprintf(stdout, "fprintf %s\n", "stdout")}; }},
    {"fprintf_stderr", Setting::Captured, [] { return long{std::fprintf(stderr, "fprintf %s\n", "stderr")}; }},
    {"vprintf", Setting::Captured, [] { return long{print_through_vprintf("vprintf %c%c\n", 'o', 'k')}; }},
    {"printf_empty", Setting::Captured, [] { return long{std::printf("%s", "")}; }},
    {"printf_huge", Setting::Captured, [] { return long{std::printf("%*d\n", 100000, 7)}; }},
    {"printf_wide_argument", Setting::Captured, [] { return long{std::printf("%ls\n", L"wide argument")}; }},
    {"printf_unconvertible_wide_argument", Setting::Captured,
     [] { return long{std::printf("before %ls after\n", L"caf\u00e9")}; }},
    {"puts", Setting::Captured, [] { return long{std::puts("line")}; }},
    {"fputs_stdout", Setting::Captured, [] { return long{std::fputs("fputs stdout\n", stdout)}; }},
    {"fputs_stderr", Setting::Captured, [] { return long{std::fputs("fputs stderr\n", stderr)}; }},
    {"putchar", Setting::Captured, [] { return long{std::putchar('p')}; }},
    {"fputc", Setting::Captured, [] { return long{std::fputc('\xe9', stdout)}; }},
    {"putc_stderr", Setting::Captured, [] { return long{putc('e', stderr)}; }},
    {"fwrite", Setting::Captured, [] { return static_cast<long>(std::fwrite("aabbcc", 2, 3, stdout)); }},
    {"fwrite_nothing", Setting::Captured, [] { return static_cast<long>(std::fwrite("ab", 0, 2, stdout)); }},
    {"fflush", Setting::Captured,
     [] {
         std::printf("flushed");
         errno = errno_before;
         return long{std::fflush(stdout)};
     }},
    {"perror", Setting::Captured,
     [] {
         errno = ENOENT;
         std::perror("perror");
         return 0L;
     }},
    {"wprintf", Setting::Captured, [] { return long{std::wprintf(L"wprintf %d %ls\n", 7, L"wide")}; }},
    {"wprintf_unconvertible", Setting::Captured, [] { return long{std::wprintf(L"caf\u00e9 \u65e5\n")}; }},
    {"wprintf_utf8", Setting::Captured,
     [] {
         Utf8Locale utf8;
         errno = errno_before;
         return long{std::wprintf(L"caf\u00e9 %ls\n", L"\u65e5\u672c")};
     }},
    {"wprintf_longer_than_2_26", Setting::Captured,
     [] { return long{std::wprintf(L"%*ls\n", long_wide_width, L"end")}; }},
    {"wprintf_encoding_error", Setting::Captured,
     [] {
         Utf8Locale utf8;
         errno = errno_before;
         return long{std::wprintf(L"before %s after\n", "\xff\xfe")};
     }},
    {"fwprintf_stderr", Setting::Captured, [] { return long{std::fwprintf(stderr, L"fwprintf %s\n", "stderr")}; }},
    {"vfwprintf", Setting::Captured, [] { return long{print_through_vfwprintf(stdout, L"vfwprintf %d\n", 3)}; }},
    {"putwchar", Setting::Captured, [] { return static_cast<long>(std::putwchar(L'w')); }},
    {"fputws", Setting::Captured, [] { return long{std::fputws(L"fputws\n", stdout)}; }},
    {"fwide_unoriented", Setting::Captured, [] { return long{std::fwide(stdout, 0)}; }},
    {"fwide_after_wprintf", Setting::Captured,
     [] {
         std::wprintf(L"wide\n");
         return long{std::fwide(stdout, 0)};
     }},
    {"fwide_after_printf", Setting::Captured,
     [] {
         std::printf("narrow\n");
         return long{std::fwide(stdout, 0)};
     }},
    {"fwide_asked_wide", Setting::Captured, [] { return long{std::fwide(stdout, 1)}; }},
    {"fwide_asked_narrow_after_wide", Setting::Captured,
     [] {
         std::fwide(stderr, 1);
         return long{std::fwide(stderr, -1)};
     }},
    {"printf_after_wprintf", Setting::Captured,
     [] {
         std::wprintf(L"wide\n");
         errno = errno_before;
         return long{std::printf("narrow\n")};
     }},
    {"fputs_after_wprintf", Setting::Captured,
     [] {
         std::wprintf(L"wide\n");
         errno = errno_before;
         return long{std::fputs("narrow\n", stdout)};
     }},
    {"puts_after_fwide", Setting::Captured,
     [] {
         std::fwide(stdout, 1);
         return long{std::puts("narrow")};
     }},
    {"fprintf_stderr_after_fwprintf", Setting::Captured,
     [] {
         std::fwprintf(stderr, L"wide\n");
         errno = errno_before;
         return long{std::fprintf(stderr, "narrow\n")};
     }},
    {"wprintf_after_printf", Setting::Captured,
     [] {
         std::printf("narrow\n");
         errno = errno_before;
         return long{std::wprintf(L"wide\n")};
     }},
    {"fputws_after_fputs", Setting::Captured,
     [] {
         std::fputs("narrow\n", stdout);
         errno = errno_before;
         return long{std::fputws(L"wide\n", stdout)};
     }},
    {"putwchar_after_printf", Setting::Captured,
     [] {
         std::printf("narrow\n");
         errno = errno_before;
         return static_cast<long>(std::putwchar(L'w'));
     }},
    {"perror_after_fwprintf", Setting::Captured,
     [] {
         std::fwprintf(stderr, L"wide\n");
         errno = ENOENT;
         std::perror("perror");
         return 0L;
     }},
    {"cout", Setting::Captured,
     [] {
         std::cout << "std::cout " << 1 << '\n' << std::flush;
         return long{std::cout.good()};
     }},
    {"cerr", Setting::Captured,
     [] {
         std::cerr << "std::cerr " << 2 << '\n';
         return long{std::cerr.good()};
     }},
    {"wcout", Setting::Captured,
     [] {
         std::wcout << L"std::wcout " << 3 << L'\n' << std::flush;
         return long{std::wcout.good()};
     }},
    {"printf_after_reopened_for_reading", Setting::Captured,
     [] {
         std::fflush(stdout);
         const int saved = ::dup(STDOUT_FILENO);
         if (std::freopen("/dev/null", "r", stdout) == nullptr) return -2L;
         ::dup2(saved, STDOUT_FILENO);
         ::close(saved);
         errno = errno_before;
         return long{std::printf("to a stream open for reading\n")};
     }},
    {"fwrite_after_wprintf", Setting::Captured,
     [] {
         std::wprintf(L"wide\n");
         errno = errno_before;
         return static_cast<long>(std::fwrite("narrow\n", 1, 7, stdout));
     },
     "7 EDOM \"wide\\nnarrow\\n\"", "`fwrite`, `putc`"},
    {"putc_after_wprintf", Setting::Captured,
     [] {
         std::wprintf(L"wide\n");
         errno = errno_before;
         return long{putc('n', stdout)};
     },
     "110 EDOM \"wide\\nn\"", "`fwrite`, `putc`"},
    {"cout_after_wprintf", Setting::Captured,
     [] {
         std::wprintf(L"wide\n");
         std::cout << "narrow\n" << std::flush;
         return long{std::cout.good()};
     },
     "1 EDOM \"wide\\nnarrow\\n\"", "`fwrite`, `putc`"},
    {"dprintf_descriptor_1", Setting::Captured, [] { return long{::dprintf(STDOUT_FILENO, "dprintf\n")}; },
     "8 EDOM \"\"", "`dprintf(1, ...)`"},
    {"stream_opened_on_descriptor_1", Setting::Captured,
     [] {
         // Left open: closing it would close descriptor 1.
         FILE* stream = ::fdopen(STDOUT_FILENO, "w");
         if (stream == nullptr) return -2L;
         errno = errno_before;
         const int result = std::fprintf(stream, "through fdopen\n");
         std::fflush(stream);
         return long{result};
     },
     "15 EDOM \"\"", "`fdopen(1, \"w\")`"},
    {"fprintf_stderr_full", Setting::ErrorToFullUncaptured,
     [] { return long{std::fprintf(stderr, "fprintf %s\n", "stderr")}; }},
    {"fputs_stderr_full", Setting::ErrorToFullUncaptured, [] { return long{std::fputs("fputs\n", stderr)}; }},
    {"fwprintf_stderr_full", Setting::ErrorToFullUncaptured, [] { return long{std::fwprintf(stderr, L"wide\n")}; }},
    {"perror_full", Setting::ErrorToFullUncaptured,
     [] {
         errno = ENOENT;
         std::perror("perror");
         return 0L;
     }},
    {"printf_uncaptured", Setting::ErrorToFullUncaptured, [] { return long{std::printf("uncaptured\n")}; }},
};

inline const char* errno_name(int value) {
    switch (value) {
        case 0: return "0";
        case EDOM: return "EDOM";
        case EBADF: return "EBADF";
        case EILSEQ: return "EILSEQ";
        case EINVAL: return "EINVAL";
        case EIO: return "EIO";
        case ENOENT: return "ENOENT";
        case ENOSPC: return "ENOSPC";
        default: return "another";
    }
}

// An operation's answer, errno and bytes on one line: the bytes quoted with
// escapes, or their length and a digest when they are many.
inline std::string describe(long answer, int error, std::string_view bytes) {
    std::string text = std::to_string(answer) + " " + errno_name(error) + " ";
    if (bytes.size() > 200) {
        std::uint64_t digest = 14695981039346656037ULL;
        for (char byte : bytes) digest = (digest ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
        return text + std::to_string(bytes.size()) + " bytes, digest " + std::to_string(digest);
    }
    text += '"';
    for (char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '\n') {
            text += "\\n";
        } else if (byte == '"' || byte == '\\') {
            text += '\\';
            text += byte;
        } else if (code >= 0x20 && code < 0x7f) {
            text += byte;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
            text += escaped;
        }
    }
    return text + '"';
}

// A record line: the operation's name, a tab, its description.
inline std::string record_line(const char* name, const std::string& description) {
    return std::string(name) + "\t" + description + "\n";
}

}  // namespace print_operations
