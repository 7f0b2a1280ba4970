#pragma once

// Where in the source a call was written. One class under every compiler, so
// that a package built by one compiler links with suites built by another:
// GCC 12 has std::source_location and no column built-in, Clang 14 with
// libstdc++ 12 has the built-ins and no std::source_location, and a function
// that took the standard type under one compiler would take another type, of
// another name, under the other.

#include <cstdint>
#include <version>

#ifdef __cpp_lib_source_location
#include <source_location>
#endif

namespace runner {

class SourceLocation {
public:
    constexpr SourceLocation() noexcept = default;

    // The position of the call that names current(), as a default argument
    // names it, or of current() itself.
#ifdef __cpp_lib_source_location
    static constexpr SourceLocation current(std::source_location where = std::source_location::current()) noexcept {
        return SourceLocation(where.file_name(), where.function_name(), where.line(), where.column());
    }
#else
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            const char* function = __builtin_FUNCTION(),
                                            std::uint_least32_t line = __builtin_LINE(),
                                            std::uint_least32_t column = __builtin_COLUMN()) noexcept {
        return SourceLocation(file, function, line, column);
    }
#endif

    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }
    constexpr std::uint_least32_t column() const noexcept { return column_; }

private:
    constexpr SourceLocation(const char* file, const char* function, std::uint_least32_t line,
                             std::uint_least32_t column) noexcept
        : file_(file), function_(function), line_(line), column_(column) {}

    const char* file_ = "";
    const char* function_ = "";
    std::uint_least32_t line_ = 0;
    std::uint_least32_t column_ = 0;
};

}  // namespace runner
