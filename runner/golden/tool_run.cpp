/*
 * Runs an external tool from a ToolCommand and turns the outcome into a ToolRun, an I/O error or
 * the text of a failure. The chained ToolCommand methods fill in the command, and run_tool_bounded
 * then starts the process, exchanges its input and outputs, and waits for its end. It reports a
 * limit that was passed as data in a BoundedRun. run_tool and run_tool_in_time wrap it and differ
 * in which of those cuts they raise through engine::fail_case. The remaining functions read
 * environment variables and build the texts used in failures.
 */
#include "runner/golden/tool_run.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

#include "runner/engine/failure.hpp"
#include "runner/platform/environment.hpp"
#include "runner/platform/path_text.hpp"
#include "runner/platform/process.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/unsigned_decimal.hpp"
#include "runner/vocabulary/utf8.hpp"

namespace runner::golden {
namespace {

// The view borrows the storage of `bytes`, so it must not outlive them.
std::string_view as_text(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// A 64-bit value needs at most 20 characters, sign included, so the buffer suffices and the error
// is not checked.
std::string decimal(std::chrono::milliseconds::rep value) {
    char digits[24];
    auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), value);
    return std::string(digits, end);
}

// The input and the time limit are not part of the platform's command; run_tool_bounded hands them
// to the exchange and the wait.
platform::Command platform_command(const ToolCommand& command) {
    return platform::Command{.program = command.program,
                             .arguments = command.arguments,
                             .environment = command.environment,
                             .removed = command.removed,
                             .working_directory = command.working_directory};
}

constexpr const char* output_limit_variable = "GOLDEN_OUTPUT_LIMIT";

// The tool as a failure's one line names it.
std::string program_text(const ToolCommand& command) { return one_line_form(normalized_path_text(command.program)); }

}  // namespace

// The methods from here to limit() change the command in place and return it, so that calls chain.
// Arguments, variables and removals accumulate; input, directory and limit replace the earlier
// value.
ToolCommand& ToolCommand::arg(std::string argument) {
    arguments.push_back(std::move(argument));
    return *this;
}

ToolCommand& ToolCommand::env(std::string name, std::string value) {
    environment.emplace_back(std::move(name), std::move(value));
    return *this;
}

ToolCommand& ToolCommand::env_remove(std::string name) {
    removed.push_back(std::move(name));
    return *this;
}

ToolCommand& ToolCommand::stdin_bytes(std::string bytes) {
    input = std::move(bytes);
    return *this;
}

ToolCommand& ToolCommand::in_directory(std::filesystem::path directory) {
    working_directory = std::move(directory);
    return *this;
}

ToolCommand& ToolCommand::limit(std::chrono::milliseconds duration) {
    time_limit = duration;
    return *this;
}

// A tool whose own exit value reads as -1 gives the same result as a signal; look at `run.code` to
// tell them apart.
std::int32_t exit_code(const ToolRun& run) { return run.code.value_or(-1); }

std::string stderr_text(const ToolRun& run) { return utf8_lossy(as_text(run.stderr_bytes)); }

// Searches the repaired text, not the raw bytes. An empty marker is always found.
bool stderr_contains(const ToolRun& run, std::string_view marker) {
    return stderr_text(run).find(marker) != std::string::npos;
}

// For example, -1500 ms splits into -1 and -500, is negated to 1 and 500, and gives "-1.5s".
std::string limit_text(std::chrono::milliseconds limit) {
    auto count = limit.count();
    std::string text = count < 0 ? "-" : "";
    // The magnitude, kept non-negative so that the smallest value cannot overflow.
    auto whole = count / 1000;
    auto thousandths = count % 1000;
    if (count < 0) {
        whole = -whole;
        thousandths = -thousandths;
    }
    text += decimal(whole);
    if (thousandths != 0) {
        // For 50 ms, 1050 gives "050" and trimming leaves "05", so the result is "0.05s". Some
        // digit is not zero here, so the trimming always finds one to stop at.
        std::string fraction = decimal(thousandths + 1000).substr(1);  // three digits, leading zeros kept
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text += "." + fraction;
    }
    return text + "s";
}

Result<std::uint64_t, platform::IoError> output_limit() {
    constexpr std::uint64_t default_limit = std::uint64_t{256} << 20;
    const std::optional<std::string> value = platform::env_text(output_limit_variable);
    if (!value) return default_limit;
    auto number = parse_unsigned_decimal(*value);
    // Zero parses as a number but is refused like malformed text.
    if (!number || number.value() == 0)
        return Err{platform::IoError::custom(platform::IoErrorKind::InvalidInput,
                                             std::string(output_limit_variable) +
                                                 " must be a positive whole number of bytes, was `" +
                                                 one_line_form(*value) + "`")};
    return number.value();
}

Result<BoundedRun, platform::IoError> run_tool_bounded(const ToolCommand& command) {
    // Read before the start, so a wrongly set variable is reported without running the tool.
    auto limit = output_limit();
    if (!limit) return Err{std::move(limit).error()};

    // The limit counts from the start: the tool's whole run, its output drained to the end, fits in it.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (command.time_limit) deadline = std::chrono::steady_clock::now() + *command.time_limit;

    auto spawned = platform::Child::spawn(platform_command(command));
    if (!spawned) return Err{std::move(spawned).error()};
    platform::Child child = std::move(spawned).value();

    platform::ChildExchange exchanged = child.exchange(command.input, deadline, limit.value());
    // Tested before the output limit, so a run reported as both counts as late.
    if (exchanged.timed_out) return BoundedRun{.run = {}, .cut = BoundedRun::Cut::Late, .failure = late_text(command)};
    if (exchanged.over_limit)
        return BoundedRun{.run = {},
                          .cut = BoundedRun::Cut::OutputPastLimit,
                          .failure = program_text(command) + " wrote more than " + std::to_string(limit.value()) +
                                     " bytes to its " +
                                     (*exchanged.over_limit == 1 ? "standard output" : "standard error") +
                                     ", the output limit (" + output_limit_variable + " sets it)"};

    // The outputs have ended; the tool may still run, having closed them.
    platform::ExitStatus status;
    if (deadline) {
        // Two layers: the outer result fails when waiting itself failed, and an empty optional
        // inside means the deadline passed with the tool still running.
        auto ended = child.wait_until(*deadline);
        if (!ended) return Err{std::move(ended).error()};
        if (!ended.value()) {
            child.end_group();
            return BoundedRun{.run = {}, .cut = BoundedRun::Cut::Late, .failure = late_text(command)};
        }
        status = *ended.value();
    } else {
        // Without a time limit this waits for as long as the tool runs.
        auto ended = child.wait();
        if (!ended) return Err{std::move(ended).error()};
        status = ended.value();
    }

    ToolRun run{.code = status.code, .signal = status.signal, .stdout_bytes = {}, .stderr_bytes = {}};
    // A stream that failed to read counts as empty.
    if (exchanged.output.stdout_bytes) run.stdout_bytes = std::move(exchanged.output.stdout_bytes).value();
    if (exchanged.output.stderr_bytes) run.stderr_bytes = std::move(exchanged.output.stderr_bytes).value();
    return BoundedRun{.run = std::move(run), .cut = BoundedRun::Cut::None, .failure = {}};
}

Result<std::optional<ToolRun>, platform::IoError> run_tool_in_time(const ToolCommand& command, SourceLocation where) {
    auto ran = run_tool_bounded(command);
    if (!ran) return Err{std::move(ran).error()};
    // A late run passes through as an empty optional; only the output limit fails the case here.
    if (ran.value().cut == BoundedRun::Cut::OutputPastLimit) engine::fail_case(ran.value().failure, where);
    return std::move(ran.value().run);
}

Result<ToolRun, platform::IoError> run_tool(const ToolCommand& command, SourceLocation where) {
    auto ran = run_tool_bounded(command);
    if (!ran) return Err{std::move(ran).error()};
    // Either cut leaves `run` empty, and the dereference below relies on fail_case not returning.
    if (!ran.value().run) engine::fail_case(ran.value().failure, where);
    return std::move(*ran.value().run);
}

// `command.time_limit` must be set, as it is dereferenced unchecked.
std::string late_text(const ToolCommand& command) {
    return program_text(command) + " did not end within " + limit_text(*command.time_limit);
}

std::filesystem::path tool_path_from(std::string_view variable, const std::filesystem::path& fallback) {
    // Converted explicitly, since a path built straight from a std::string is read in the native
    // narrow encoding, which on Windows need not be UTF-8.
    if (std::optional<std::string> value = env_text(variable)) return platform::path_from_utf8(*value);
    return fallback;
}

std::optional<std::string> env_text(std::string_view variable) { return platform::env_text(variable); }

std::string normalized_path_text(const std::filesystem::path& path) {
    std::string text = utf8_lossy(platform::path_to_utf8(path));
    // A backslash byte never occurs inside a multi-byte UTF-8 sequence, so replacing byte by byte
    // cannot split a character. This happens on every platform, so the text is for showing and
    // comparing, not for opening the file.
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

}  // namespace runner::golden
