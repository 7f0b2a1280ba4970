#pragma once

// Golden files: the expected answers of the tool, kept in a folder of the
// suite's choice and compared with what the tool answered. With
// GOLDEN_UPDATE=1 in the environment, the checks record the answers instead.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "runner/golden/tool_run.hpp"
#include "runner/io_error.hpp"
#include "runner/vocabulary/bytes.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/result.hpp"
#include "runner/vocabulary/source_location.hpp"

namespace runner::golden {

// Whether GOLDEN_UPDATE=1 asks the checks to record instead of compare. Read anew on every call.
bool golden_update_requested();

// A folder of golden files, each named by a key and an extension
// (".exitcode", ".stdout", ".stderr", or a name of the suite's own).
class GoldenFolder {
public:
    explicit GoldenFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& path() const { return folder_; }
    // The same folder, whose checks read [HOME] in a golden file as `home`
    // (the case's Home::path()) and record `home` as [HOME].
    GoldenFolder with_home(std::filesystem::path home) const;
    std::filesystem::path file(std::string_view key, std::string_view extension) const;

    // The run's exit code equals the one in "<key>.exitcode"; else the case
    // fails with "exit code mismatch for <key>" and both codes. With
    // GOLDEN_UPDATE=1 the file records the code instead (record_exit_code_file).
    void check_exit_code(const ToolRun& run, std::string_view key,
                         SourceLocation where = SourceLocation::current()) const;
    // The run's standard output (error) equals the bytes of "<key>.stdout"
    // ("<key>.stderr"); a mismatch names the file and shows the difference
    // (check_bytes).
    void check_stdout(const ToolRun& run, std::string_view key, SourceLocation where = SourceLocation::current()) const;
    void check_stderr(const ToolRun& run, std::string_view key, SourceLocation where = SourceLocation::current()) const;
    // `actual` meets the golden file `file_name` in the folder, an
    // expectation with the placeholders and patterns of
    // runner/golden/text_expectation.hpp. A mismatch fails the case with
    //     differs from golden file <path>
    // then, when both are UTF-8 text, the unified diff from the golden file
    // to the actual text (compare_text), else one line giving the first
    // differing byte, as
    //     binary contents differ first at byte offset 12 (actual: 0x0a, golden file: end)
    // ("end" for the side that ends there). A golden file that cannot be
    // read fails with "Failed to read <path>: <error>". With GOLDEN_UPDATE=1
    // the file records `actual` instead (record_golden_file), keeping every
    // placeholder and pattern that still matches.
    void check_bytes(const Bytes& actual, std::string_view file_name,
                     SourceLocation where = SourceLocation::current()) const;

private:
    std::filesystem::path folder_;
    std::filesystem::path home_;
};

// How the bytes `actual` fail to meet the golden file's bytes `expected`, the
// home path `home` standing for [HOME]; none when they meet it.
struct GoldenMismatch {
    // What GOLDEN_UPDATE=1 records.
    std::string updated;
    // The unified diff, or the line naming the first differing byte.
    std::string difference;
    // The golden file's 1-based line where they first disagree.
    std::uint64_t line = 1;
};
std::optional<GoldenMismatch> golden_mismatch(const Bytes& expected, const Bytes& actual, std::string_view home = {});

// Writes `content` to `file` unless it already holds exactly those bytes:
// into a temporary file in the same folder, then renamed over it, so that a
// full disk or an interruption never leaves it truncated; a symbolic link is
// replaced, never written through. Names each rewritten file on standard
// error ("golden file rewritten: <path>"). A folder that is missing or
// read-only fails the case at `where` with
// "cannot rewrite golden file <path>: <error>", leaving no temporary file.
void record_golden_file(const std::filesystem::path& file, std::string_view content,
                        SourceLocation where = SourceLocation::current());

// Writes `code` and a line break into `file` (as record_golden_file does)
// unless the file already holds that exit code as read_exit_code_file reads it.
void record_exit_code_file(const std::filesystem::path& file, std::int32_t code,
                           SourceLocation where = SourceLocation::current());

// Why a text is not an exit code; the first problem from the left decides.
enum class ExitCodeParseErrorKind { Empty, InvalidDigit, TooLarge, TooSmall };

struct ExitCodeParseError {
    ExitCodeParseErrorKind kind;
};

// Names the kind, as in ExitCodeParseError { kind: InvalidDigit }.
std::string debug_form(const ExitCodeParseError& error);

// A signed 32-bit decimal number: an optional "+" or "-", then at least one digit and nothing else.
Result<std::int32_t, ExitCodeParseError> parse_exit_code(std::string_view text);

// `text` without the Unicode white space at either end; `text` must be valid UTF-8.
std::string_view trim_white_space(std::string_view text);

// The exit code recorded in `file` (its UTF-8 text, white space trimmed, one
// number), or a failed case at `where`: "Failed to read <path>: <error>"
// (read_failure_message), or the parse error as require_ok gives it.
std::int32_t read_exit_code_file(const std::filesystem::path& file, SourceLocation where = SourceLocation::current());

// The whole file as UTF-8 text; text that is not UTF-8 is an InvalidData
// error, "stream did not contain valid UTF-8".
Result<std::string, IoError> read_text_file(const std::filesystem::path& file);

// Every byte of the file, whatever they are.
Result<Bytes, IoError> read_file_bytes(const std::filesystem::path& file);

// Every byte of the file, whatever they are, as a string held once (a large
// standard input, say).
Result<std::string, IoError> read_file_string(const std::filesystem::path& file);

// "Failed to read <path>: <the error's display text>", the path shown as it
// was joined, each character that cannot be shown replaced by U+FFFD.
std::string read_failure_message(const std::filesystem::path& file, const IoError& error);

}  // namespace runner::golden
