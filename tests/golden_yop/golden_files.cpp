#include "tests/golden_yop/golden_files.hpp"

#include <limits>

#include "runner/platform/file_contents.hpp"
#include "runner/runner.hpp"
#include "runner/vocabulary/utf8.hpp"
#include "tests/golden_yop/suite_source_dir.hpp"

namespace golden {
namespace {

using runner::platform::IoError;

runner::Result<std::string, IoError> read_text(const std::filesystem::path& path) {
    auto bytes = runner::platform::read_file(path);
    if (!bytes) return runner::Err{std::move(bytes).error()};
    std::string text(bytes.value().begin(), bytes.value().end());
    if (!runner::is_valid_utf8(text))
        return runner::Err{
            IoError::custom(runner::platform::IoErrorKind::InvalidData, "stream did not contain valid UTF-8")};
    return text;
}

std::string read_failure_message(const std::filesystem::path& path, const IoError& error) {
    return "Failed to read " + runner::utf8_lossy(path.string()) + ": " + display_text(error);
}

// The characters with the Unicode White_Space property.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::string debug_text(const ExitCodeParseError& error) {
    std::string kind;
    switch (error.kind) {
        case ExitCodeParseErrorKind::Empty: kind = "Empty"; break;
        case ExitCodeParseErrorKind::InvalidDigit: kind = "InvalidDigit"; break;
        case ExitCodeParseErrorKind::TooLarge: kind = "TooLarge"; break;
        case ExitCodeParseErrorKind::TooSmall: kind = "TooSmall"; break;
    }
    return "ExitCodeParseError { kind: " + kind + " }";
}

std::string_view trim_white_space(std::string_view text) {
    // Ill-formed bytes are not white space, so they end the trimming.
    std::size_t start = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const runner::Utf8Character character = runner::decode_utf8(text.substr(at));
        if (!character.well_formed || !is_white_space(character.code_point)) {
            if (start == text.size()) start = at;
            end = at + character.length;
        }
        at += character.length;
    }
    return start < end ? text.substr(start, end - start) : text.substr(0, 0);
}

std::filesystem::path golden_dir() { return suite_source_dir() / "tests/golden/yop"; }

std::filesystem::path golden_file(std::string_view key, std::string_view extension) {
    return golden_dir() / (std::string(key) + std::string(extension));
}

std::int32_t golden_exit_code(std::string_view key) {
    std::filesystem::path file = golden_file(key, ".exitcode");
    auto text = read_text(file);
    if (!text) RUNNER_FAIL(read_failure_message(file, text.error()));
    return RUNNER_REQUIRE_OK(parse_exit_code(trim_white_space(text.value())));
}

runner::Bytes golden_stdout(std::string_view key) {
    std::filesystem::path file = golden_file(key, ".stdout");
    auto bytes = runner::platform::read_file(file);
    if (!bytes) RUNNER_FAIL(read_failure_message(file, bytes.error()));
    return std::move(bytes).value();
}

runner::Result<std::int32_t, ExitCodeParseError> parse_exit_code(std::string_view text) {
    using Kind = ExitCodeParseErrorKind;
    if (text.empty()) return runner::Err{ExitCodeParseError{Kind::Empty}};
    bool negative = text.front() == '-';
    if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
    if (text.empty()) return runner::Err{ExitCodeParseError{Kind::InvalidDigit}};

    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return runner::Err{ExitCodeParseError{Kind::InvalidDigit}};
        std::int64_t digit = c - '0';
        value = negative ? value * 10 - digit : value * 10 + digit;
        if (value > std::numeric_limits<std::int32_t>::max()) return runner::Err{ExitCodeParseError{Kind::TooLarge}};
        if (value < std::numeric_limits<std::int32_t>::min()) return runner::Err{ExitCodeParseError{Kind::TooSmall}};
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace golden
