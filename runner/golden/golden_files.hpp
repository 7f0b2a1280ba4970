#pragma once

// Golden files: the expected answers of the tool, kept in a folder of the
// suite's choice and compared with what the tool answered. With
// GOLDEN_UPDATE=1 in the environment, the checks record the answers instead.

#include <cstdint>
#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>

#include "runner/golden/tool_run.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::golden {

// Whether GOLDEN_UPDATE=1 asks the checks to record instead of compare. Read anew on every call.
bool golden_update_requested();

// A folder of golden files, each named by a key and an extension
// (".exitcode", ".stdout", ".stderr", or a name of the suite's own).
class GoldenFolder {
public:
    explicit GoldenFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& path() const { return folder_; }
    std::filesystem::path file(std::string_view key, std::string_view extension) const;

    // The run's exit code equals the one in "<key>.exitcode"; else the case
    // fails with "exit code mismatch for <key>" and both codes.
    void check_exit_code(const ToolRun& run, std::string_view key,
                         std::source_location where = std::source_location::current()) const;
    // The run's standard output (error) equals the bytes of "<key>.stdout"
    // ("<key>.stderr"); a mismatch names the file and shows the difference
    // (check_bytes).
    void check_stdout(const ToolRun& run, std::string_view key,
                      std::source_location where = std::source_location::current()) const;
    void check_stderr(const ToolRun& run, std::string_view key,
                      std::source_location where = std::source_location::current()) const;
    // `actual` equals the bytes of the golden file `file_name` in the folder.
    // Text that differs fails with the standard left/right lines, then a
    // unified diff (text_diff.hpp); bytes that are not UTF-8 text fail with
    // the first differing offset.
    void check_bytes(const Bytes& actual, std::string_view file_name,
                     std::source_location where = std::source_location::current()) const;

private:
    std::filesystem::path folder_;
};

// Writes `content` to `file` unless it already holds exactly those bytes:
// into a temporary file in the same folder, then renamed over it, so that a
// full disk or an interruption never leaves it truncated; a symbolic link is
// replaced, never written through. Names each rewritten file on standard
// error ("golden file rewritten: <path>"). A folder that is missing or
// read-only fails the case, naming the file and the error.
void record_golden_file(const std::filesystem::path& file, std::string_view content);

// Why a text is not an exit code; the first problem from the left decides.
enum class ExitCodeParseErrorKind { Empty, InvalidDigit, TooLarge, TooSmall };

struct ExitCodeParseError {
    ExitCodeParseErrorKind kind;
};

// Names the kind, as in ExitCodeParseError { kind: InvalidDigit }.
std::string debug_text(const ExitCodeParseError& error);

// A signed 32-bit decimal number: an optional "+" or "-", then at least one digit and nothing else.
Result<std::int32_t, ExitCodeParseError> parse_exit_code(std::string_view text);

// `text` without the Unicode white space at either end; `text` must be valid UTF-8.
std::string_view trim_white_space(std::string_view text);

// The exit code recorded in `file` (its UTF-8 text, white space trimmed, one
// number), or a failed case naming the file.
std::int32_t read_exit_code_file(const std::filesystem::path& file);

}  // namespace runner::golden
