/*
 * Turns the small text files of a case folder into typed values, or into an error that pairs a
 * file name with a problem phrase. Each text file is loaded by read_optional, which keeps "not
 * there" apart from "cannot be read", so every caller decides for itself whether absence is an
 * error. The split and parse functions work on bytes alone and touch no files; the read functions
 * around them add the file name to whatever problem comes back. step_folders tells whether a
 * folder is one case or a series of steps, and read_case_inputs then reads one such folder,
 * stopping at the first problem.
 */
#include "cli_cases/case_inputs.hpp"

#include <algorithm>
#include <system_error>

#include "runner/golden/golden_files.hpp"
#include "runner/io_error.hpp"
#include "runner/vocabulary/utf8.hpp"

namespace cli_cases {
namespace {

using runner::Err;
using runner::IoErrorKind;

// A text from a case folder, quoted within one line of a message: control
// characters escaped, bytes that are not UTF-8 replaced by U+FFFD.
std::string shown(std::string_view text) {
    std::string result = "\"";
    for (char c : runner::utf8_lossy(text)) {
        // Where char is signed, a UTF-8 byte above 0x7f is negative and would pass the test for
        // control characters below; as an unsigned value it falls through and is copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            result += "\\n";
        } else if (c == '\r') {
            result += "\\r";
        } else if (c == '\t') {
            result += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            // Two hex digits, high half first: 0x1b gives digits[1] and digits[11], so \x1b.
            const char digits[] = "0123456789abcdef";
            result += "\\x";
            result += digits[byte >> 4];
            result += digits[byte & 15];
        } else {
            result += c;
        }
    }
    return result + "\"";
}

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's bytes, so it must not outlive them.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
    return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The optional file `name` of `folder`: none when it is not there.
runner::Result<std::optional<std::string>, CaseFolderError> read_optional(const std::filesystem::path& folder,
                                                                          const std::string& name) {
    // Read as a string, so that a large standard input is held once.
    auto bytes = runner::golden::read_file_string(folder / name);
    if (!bytes) {
        // Success with an empty optional. Callers therefore test twice: the result for a read
        // failure, then the optional for absence.
        if (bytes.error().kind == IoErrorKind::NotFound) return std::optional<std::string>();
        return Err{CaseFolderError{name, "cannot be read: " + display_text(bytes.error())}};
    }
    return std::optional<std::string>(std::move(bytes).value());
}

}  // namespace

std::vector<std::string> split_lines(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        // With no line feed left, end is npos and substr takes all the rest; the break below then
        // ends the loop before end + 1 could wrap around to 0.
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string> parse_arguments(std::string_view bytes) {
    std::vector<std::string> arguments;
    bool continued = false;
    for (std::string& line : split_lines(bytes)) {
        // Decided before the line is changed, as both branches below overwrite or drop the last
        // backslash. Of three trailing backslashes two remain, and the line does not continue.
        const bool continues = line.ends_with('\\') && !line.ends_with("\\\\");
        if (continues)
            line.back() = '\n';
        else if (line.ends_with("\\\\"))
            line.pop_back();
        // continued can only be true after an earlier line was stored, so back() has an element.
        // If the last line continues, its argument simply ends in the line feed.
        if (continued)
            arguments.back() += line;
        else
            arguments.push_back(std::move(line));
        continued = continues;
    }
    return arguments;
}

bool meets(const ExitExpectation& expected, std::optional<int> code) {
    switch (expected.kind) {
        case ExitExpectation::Kind::AnyExit: return code.has_value();
        // A signal leaves code empty, so it is tested before being dereferenced and does not count
        // as non-zero.
        case ExitExpectation::Kind::NonZero: return code && *code != 0;
        case ExitExpectation::Kind::Exactly: break;
    }
    // As golden .exitcode files read it, a signal is the exit code -1.
    return code.value_or(-1) == expected.code;
}

// The counterpart of read_expected_exit_code, which trims the line feed again. The code field
// matters only for Exactly.
std::string exit_expectation_text(const ExitExpectation& expected) {
    switch (expected.kind) {
        case ExitExpectation::Kind::AnyExit: return "*\n";
        case ExitExpectation::Kind::NonZero: return "!0\n";
        case ExitExpectation::Kind::Exactly: break;
    }
    return std::to_string(expected.code) + "\n";
}

runner::Result<std::vector<EnvironmentChange>, std::string> parse_environment(std::string_view bytes) {
    std::vector<EnvironmentChange> changes;
    std::size_t number = 0;
    for (const std::string& line : split_lines(bytes)) {
        // Counted before empty lines are skipped, so the number in a message matches the line in
        // the file.
        ++number;
        if (line.empty()) continue;
        const bool removal = line.front() == '-';
        // The first equals sign divides name from value, so A=b=c sets A to b=c. Without one,
        // substr yields the whole line as the name, and the check below refuses it.
        const std::size_t equals = line.find('=');
        std::string name = removal ? line.substr(1) : line.substr(0, equals);
        const bool well_formed =
            !name.empty() && name.find('\0') == std::string::npos &&
            (removal ? equals == std::string::npos
                     : equals != std::string::npos && line.find('\0', equals) == std::string::npos);
        if (!well_formed)
            return Err{"has line " + std::to_string(number) + ", " + shown(line) +
                       ", which is neither NAME=value nor -NAME"};
        if (removal)
            changes.push_back({std::move(name), std::nullopt});
        else
            changes.push_back({std::move(name), line.substr(equals + 1)});
    }
    return changes;
}

runner::Result<std::chrono::milliseconds, std::string> parse_timeout(std::string_view bytes) {
    const std::string_view text = trimmed(bytes);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // True for an empty part as well, which is why the check below tests for emptiness separately.
    auto all_digits = [](std::string_view part) {
        for (char c : part)
            if (!is_digit(c)) return false;
        return true;
    };
    // Nine digits of seconds are some thirty years, far from any overflow.
    const bool well_formed = !whole.empty() && whole.size() <= 9 && all_digits(whole) && all_digits(decimals) &&
                             decimals.size() <= 3 && (point == std::string_view::npos || !decimals.empty());
    // Stays 0 for malformed text, so the one test below refuses both that and a written zero such
    // as 0.000.
    std::int64_t milliseconds = 0;
    if (well_formed) {
        for (char c : whole) milliseconds = milliseconds * 10 + (c - '0');
        // Always takes three decimal places, filling missing ones with 0: 1.25 goes 1, 12, 125,
        // 1250 milliseconds.
        for (std::size_t i = 0; i < 3; ++i)
            milliseconds = milliseconds * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
    }
    if (milliseconds == 0)
        return Err{"holds " + shown(text) +
                   ", which is not a number of seconds above zero with at most three decimals (such as 2 or 0.5)"};
    return std::chrono::milliseconds(milliseconds);
}

runner::Result<ExitExpectation, CaseFolderError> read_expected_exit_code(const std::filesystem::path& folder) {
    auto text = read_optional(folder, "exitcode");
    if (!text) return Err{std::move(text).error()};
    if (!text.value()) return Err{CaseFolderError{"exitcode", "is missing (GOLDEN_UPDATE=1 records the tool's)"}};
    if (!runner::is_valid_utf8(*text.value())) return Err{CaseFolderError{"exitcode", "is not UTF-8 text"}};
    const std::string_view written = runner::golden::trim_white_space(*text.value());
    // The two symbolic forms are matched before the number parser, which handles whatever is left.
    if (written == "*") return ExitExpectation{ExitExpectation::Kind::AnyExit, 0};
    if (written == "!0") return ExitExpectation{ExitExpectation::Kind::NonZero, 0};
    auto code = runner::golden::parse_exit_code(written);
    if (!code)
        return Err{
            CaseFolderError{"exitcode", "holds " + shown(trimmed(*text.value())) +
                                            ", which is not an exit code, * or !0: " + debug_form(code.error())}};
    return ExitExpectation{ExitExpectation::Kind::Exactly, code.value()};
}

runner::Result<SharedInputs, CaseFolderError> read_shared_inputs(const std::filesystem::path& folder) {
    SharedInputs shared;
    auto env = read_optional(folder, "env");
    if (!env) return Err{std::move(env).error()};
    if (env.value()) {
        auto changes = parse_environment(*env.value());
        if (!changes) return Err{CaseFolderError{"env", std::move(changes).error()}};
        shared.environment = std::move(changes).value();
    }
    std::error_code error;
    // symlink_status does not follow links, so a link named files is refused even if it leads to a
    // folder.
    const std::filesystem::file_status files = std::filesystem::symlink_status(folder / "files", error);
    // The type is tested before error, because a missing path may set error too, and that is no
    // problem here.
    if (files.type() == std::filesystem::file_type::directory)
        shared.has_files = true;
    else if (files.type() != std::filesystem::file_type::not_found)
        return Err{CaseFolderError{"files", error ? "cannot be read: " + error.message() : "is not a folder"}};
    return shared;
}

// An empty result makes run_case treat the folder as a single case, so a folder with neither cmd
// nor steps is then reported by read_case_inputs as missing cmd.
std::vector<std::filesystem::path> step_folders(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> steps;
    std::error_code error;
    if (std::filesystem::symlink_status(folder / "cmd", error).type() != std::filesystem::file_type::not_found)
        return steps;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        std::error_code ignored;
        const std::filesystem::path name = entries->path().filename();
        if (entries->is_directory(ignored) && name != "files" && name != "after") steps.push_back(entries->path());
    }
    // Directory iteration has no fixed order, and steps share one home, so their order matters.
    // Names compare as text: step10 runs before step2, unless written step02.
    std::sort(steps.begin(), steps.end());
    return steps;
}

runner::Result<CaseInputs, CaseFolderError> read_case_inputs(const std::filesystem::path& folder) {
    CaseInputs inputs;

    auto cmd = read_optional(folder, "cmd");
    if (!cmd) return Err{std::move(cmd).error()};
    // Only absence is refused: an empty cmd is valid and runs the tool without arguments.
    if (!cmd.value()) return Err{CaseFolderError{"cmd", "is missing; every case folder needs one"}};
    inputs.arguments = parse_arguments(*cmd.value());

    auto shared = read_shared_inputs(folder);
    if (!shared) return Err{std::move(shared).error()};
    inputs.environment = std::move(shared.value().environment);
    inputs.has_files = shared.value().has_files;

    auto input = read_optional(folder, "stdin");
    if (!input) return Err{std::move(input).error()};
    if (input.value()) inputs.input = std::move(*input.value());

    auto timeout = read_optional(folder, "timeout");
    if (!timeout) return Err{std::move(timeout).error()};
    // Without the file time_limit stays empty. An empty file is an error, since parse_timeout
    // needs at least one digit.
    if (timeout.value()) {
        auto limit = parse_timeout(*timeout.value());
        if (!limit) return Err{CaseFolderError{"timeout", std::move(limit).error()}};
        inputs.time_limit = limit.value();
    }

    return inputs;
}

}  // namespace cli_cases
