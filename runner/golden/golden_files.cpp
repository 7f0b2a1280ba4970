/*
 * Compares a tool's exit code, standard output and standard error with golden files in a folder,
 * or rewrites those files when an update is requested. Both stream checks go through check_bytes,
 * which reads the file, lets golden_mismatch decide and then records or fails. Exit codes take
 * their own path through parse_exit_code, so they are compared as numbers and not as text. Both
 * paths write through record_golden_file, which leaves a file alone when its content would not
 * change.
 */
#include "runner/golden/golden_files.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "runner/golden/text_expectation.hpp"
#include "runner/platform/console.hpp"
#include "runner/platform/environment.hpp"
#include "runner/platform/file_contents.hpp"
#include "runner/platform/path_text.hpp"
#include "runner/platform/whole_file.hpp"
#include "runner/runner.hpp"
#include "runner/vocabulary/utf8.hpp"

namespace runner::golden {
namespace {

using platform::IoError;

// The characters with the Unicode White_Space property.
bool is_white_space(char32_t c) {
    // U+200B, the zero width space, comes right after the range that ends at U+200A and lacks the
    // property, so it is not trimmed.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// For messages only: the lossy step may replace bytes of the name, so the result must not be used
// to open the file.
std::string path_text(const std::filesystem::path& path) { return utf8_lossy(platform::path_to_utf8(path)); }

// A view into `bytes`, not a copy: it holds only while `bytes` lives unchanged. The bytes need not
// be valid UTF-8.
std::string_view as_text(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// The exit code the file holds, read as read_exit_code_file reads it;
// nothing when it cannot be read or does not hold one.
std::optional<std::int32_t> recorded_exit_code(const std::filesystem::path& file) {
    // Failures become an empty result instead of failing the case, because this serves the update
    // path, where a missing or malformed file is simply to be replaced.
    auto text = read_text_file(file);
    if (!text) return std::nullopt;
    auto parsed = parse_exit_code(trim_white_space(text.value()));
    if (!parsed) return std::nullopt;
    return parsed.value();
}

std::string byte_or_end(const Bytes& bytes, std::size_t offset) {
    // An offset past the last byte is expected here: it is what the shorter of two byte strings
    // gives when it is a prefix of the other.
    if (offset >= bytes.size()) return "end";
    static constexpr std::string_view hex = "0123456789abcdef";
    std::string text = "0x";
    text += hex[bytes[offset] >> 4];
    text += hex[bytes[offset] & 0xF];
    return text;
}

// Where two byte strings that are not both text part.
std::string binary_difference(const Bytes& actual, const Bytes& expected) {
    // With both ends given, the search stops at the end of the shorter string. For actual 00 ff
    // and golden 00 the offset is 1, shown as actual 0xff and golden file "end".
    auto [at_actual, at_expected] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    auto offset = static_cast<std::size_t>(at_actual - actual.begin());
    return "binary contents differ first at byte offset " + std::to_string(offset) +
           " (actual: " + byte_or_end(actual, offset) + ", golden file: " + byte_or_end(expected, offset) + ")";
}

}  // namespace

// Only the exact value "1" asks for an update; an unset variable or any other text leaves the
// checks comparing.
bool golden_update_requested() { return platform::env_text("GOLDEN_UPDATE") == "1"; }

std::filesystem::path GoldenFolder::file(std::string_view key, std::string_view extension) const {
    // The extension is appended to the key, not put in place of one it has: key "a.b" with
    // ".exitcode" names "a.b.exitcode".
    return folder_ / platform::path_from_utf8(std::string(key) + std::string(extension));
}

GoldenFolder GoldenFolder::with_home(std::filesystem::path home) const {
    // Works on a copy, so the folder it is called on keeps its own home.
    GoldenFolder folder = *this;
    folder.home_ = std::move(home);
    return folder;
}

void GoldenFolder::check_exit_code(const ToolRun& run, std::string_view key, SourceLocation where) const {
    const std::int32_t actual = exit_code(run);
    const std::filesystem::path golden = file(key, ".exitcode");
    if (golden_update_requested()) {
        // In an update nothing is compared, so a golden file that is missing or holds no number
        // cannot fail the check before it is rewritten.
        record_exit_code_file(golden, actual, where);
        return;
    }
    // The golden file is read only now, after the tool has ended.
    engine::assert_equal(actual, read_exit_code_file(golden, where), "exit code mismatch for " + std::string(key),
                         where);
}

void GoldenFolder::check_stdout(const ToolRun& run, std::string_view key, SourceLocation where) const {
    check_bytes(run.stdout_bytes, std::string(key) + ".stdout", where);
}

void GoldenFolder::check_stderr(const ToolRun& run, std::string_view key, SourceLocation where) const {
    check_bytes(run.stderr_bytes, std::string(key) + ".stderr", where);
}

void GoldenFolder::check_bytes(const Bytes& actual, std::string_view file_name, SourceLocation where) const {
    const std::filesystem::path golden = folder_ / platform::path_from_utf8(file_name);
    auto expected = platform::read_file(golden);
    const bool readable = static_cast<bool>(expected);
    std::optional<GoldenMismatch> mismatch;
    const std::string home = home_.empty() ? std::string() : platform::path_to_utf8(home_);
    // Worked out before the update is considered, because an update needs it too: it tells whether
    // to write at all, and `updated` is what gets written.
    if (readable) mismatch = golden_mismatch(expected.value(), actual, home);
    if (golden_update_requested()) {
        // A file that already matches is not rewritten, even if its bytes differ from the output.
        // With no readable file there is no expectation to update, so the output itself is
        // recorded, after with_home_placeholder.
        if (!readable || mismatch)
            record_golden_file(golden, mismatch ? mismatch->updated : with_home_placeholder(as_text(actual), home),
                               where);
        return;
    }
    if (!readable) engine::fail_case(read_failure_message(golden, expected.error()), where);
    if (!mismatch) return;
    engine::fail_case("differs from golden file " + path_text(golden) + "\n" + mismatch->difference, where);
}

std::optional<GoldenMismatch> golden_mismatch(const Bytes& expected, const Bytes& actual, std::string_view home) {
    const std::string_view expected_text = as_text(expected);
    const std::string_view actual_bytes = as_text(actual);
    // Identical bytes match before any decoding, so equal binary contents pass as well.
    if (expected_text == actual_bytes) return std::nullopt;
    // One side that is not UTF-8 is enough to compare as binary. The home placeholder is not
    // applied then: `updated` is the raw output, and the line number is fixed at 1 as there are no
    // lines to count.
    if (!is_valid_utf8(expected_text) || !is_valid_utf8(actual_bytes))
        return GoldenMismatch{std::string(actual_bytes), binary_difference(actual, expected), 1};
    const std::string actual_text = with_home_placeholder(actual_bytes, home);
    TextComparison comparison = compare_text(expected_text, actual_text);
    if (comparison.matches) return std::nullopt;
    return GoldenMismatch{std::move(comparison.updated), std::move(comparison.difference),
                          comparison.first_differing_line};
}

void record_golden_file(const std::filesystem::path& file, std::string_view content, SourceLocation where) {
    auto recorded = platform::read_file(file);
    // Equal content means no write and no console message. A file that cannot be read counts as
    // different and is written.
    if (recorded && as_text(recorded.value()) == content) return;

    if (platform::IoStatus saved = platform::save_whole_file(file, content); !saved)
        engine::fail_case("cannot rewrite golden file " + path_text(file) + ": " + display_text(saved.error()), where);
    // Straight to the console, past the case's captured output, so that the
    // developer sees every rewritten file whatever the run's options.
    (void)platform::write_stderr("golden file rewritten: " + path_text(file) + "\n");
}

void record_exit_code_file(const std::filesystem::path& file, std::int32_t code, SourceLocation where) {
    // An empty result differs from every code, so an unreadable file is rewritten. One that holds
    // the same number in another form, such as "+3" for 3, is kept.
    if (recorded_exit_code(file) != code) record_golden_file(file, std::to_string(code) + "\n", where);
}

std::string debug_form(const ExitCodeParseError& error) {
    std::string kind;
    switch (error.kind) {
        case ExitCodeParseErrorKind::Empty: kind = "Empty"; break;
        case ExitCodeParseErrorKind::InvalidDigit: kind = "InvalidDigit"; break;
        case ExitCodeParseErrorKind::TooLarge: kind = "TooLarge"; break;
        case ExitCodeParseErrorKind::TooSmall: kind = "TooSmall"; break;
    }
    return "ExitCodeParseError { kind: " + kind + " }";
}

Result<std::int32_t, ExitCodeParseError> parse_exit_code(std::string_view text) {
    using Kind = ExitCodeParseErrorKind;
    if (text.empty()) return Err{ExitCodeParseError{Kind::Empty}};
    bool negative = text.front() == '-';
    if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
    // A sign alone, "+" or "-", is an invalid digit and not empty text.
    if (text.empty()) return Err{ExitCodeParseError{Kind::InvalidDigit}};

    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return Err{ExitCodeParseError{Kind::InvalidDigit}};
        std::int64_t digit = c - '0';
        // Negative numbers are built downwards so that -2147483648 is reached without passing
        // through 2147483648, which would be refused as too large.
        value = negative ? value * 10 - digit : value * 10 + digit;
        // Checking after each digit keeps `value` within 32 bits between rounds, so the next step
        // cannot overflow 64 bits however long the text is. It also means that the first problem
        // from the left decides the error: "99999999999x" is too large, not an invalid digit.
        if (value > std::numeric_limits<std::int32_t>::max()) return Err{ExitCodeParseError{Kind::TooLarge}};
        if (value < std::numeric_limits<std::int32_t>::min()) return Err{ExitCodeParseError{Kind::TooSmall}};
    }
    return static_cast<std::int32_t>(value);
}

std::string_view trim_white_space(std::string_view text) {
    // Ill-formed bytes are not white space, so they end the trimming.
    std::size_t start = text.size();
    // `start` at the text's size means that no character to keep was seen yet; `end` moves past
    // each one that is. For " 7\n" they finish at 1 and 2, which leaves "7". Text of white space
    // alone keeps start at its size and end at 0, and gives an empty view.
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character character = decode_utf8(text.substr(at));
        if (!character.well_formed || !is_white_space(character.code_point)) {
            if (start == text.size()) start = at;
            end = at + character.length;
        }
        at += character.length;
    }
    return start < end ? text.substr(start, end - start) : text.substr(0, 0);
}

std::int32_t read_exit_code_file(const std::filesystem::path& file, SourceLocation where) {
    auto text = read_text_file(file);
    if (!text) engine::fail_case(read_failure_message(file, text.error()), where);
    // Unlike recorded_exit_code, this reports each failure against the case at `where`: a file
    // that cannot be read by its path, bad content by the parse error.
    return engine::require_ok(parse_exit_code(trim_white_space(text.value())), where);
}

Result<std::string, IoError> read_text_file(const std::filesystem::path& file) {
    auto read = platform::read_file_string(file);
    if (!read) return Err{std::move(read).error()};
    std::string text = std::move(read).value();
    // One ill-formed sequence anywhere refuses the whole file, so callers get valid UTF-8 or an
    // error, never repaired text.
    if (!is_valid_utf8(text))
        return Err{IoError::custom(platform::IoErrorKind::InvalidData, "stream did not contain valid UTF-8")};
    return text;
}

Result<Bytes, IoError> read_file_bytes(const std::filesystem::path& file) { return platform::read_file(file); }

Result<std::string, IoError> read_file_string(const std::filesystem::path& file) {
    return platform::read_file_string(file);
}

std::string read_failure_message(const std::filesystem::path& file, const IoError& error) {
    return "Failed to read " + path_text(file) + ": " + display_text(error);
}

}  // namespace runner::golden
