/*
 * Turns the argument list and a few environment variables into ready options, a refusal message,
 * shown help or a failed warning write. Arguments are scanned first, then checked for repetition
 * and for a help request, and only then handed to OptionsBuilder. Its steps fill one shared
 * RunOptions and stop at the first message. The unstable gate has to run before the other steps
 * because several of them consult the flag it sets. A malformed TEST_SHUFFLE_SEED does not come
 * back as a result but raises a fatal failure.
 */
#include "runner/cli/parse_command_line.hpp"

#include <span>
#include <string_view>

#include "runner/cli/help_text.hpp"
#include "runner/cli/option_table.hpp"
#include "runner/cli/scan_arguments.hpp"
#include "runner/engine/fatal_failure.hpp"
#include "runner/engine/timing.hpp"
#include "runner/platform/console.hpp"
#include "runner/platform/environment.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/unsigned_decimal.hpp"

namespace runner::cli {
namespace {

// Begins with a space because it is appended directly to a noun, as in: The "shuffle-seed" option
// is only accepted on the nightly compiler.
constexpr std::string_view nightly_tail = " is only accepted on the nightly compiler with -Z unstable-options";

std::string unstable_flag_message(OptionId id) {
    return "The \"" + std::string(option_spec(id).long_name) + "\" flag" + std::string(nightly_tail);
}

// A switch variable is on when it is set to anything but "0"; the empty value counts as on.
bool switch_from_environment(std::string_view name) {
    std::optional<std::string> value = platform::env_text(name);
    // An unset variable is off, and the test for it must come first because an empty optional
    // cannot be dereferenced. The comparison is with the exact text, so "00" and "false" both
    // count as on.
    return value && *value != "0";
}

// The checks and derived values, in the order in which they are made; the
// first failing check decides the message, and nothing after it is looked at,
// the environment included.
class OptionsBuilder {
public:
    explicit OptionsBuilder(const ScannedArguments& given) : given_(given) {}

    // Call this once per builder: the final return moves options_ out, which leaves the member's
    // strings and vectors in an unspecified state.
    Result<RunOptions, std::string> build() {
        // Has to stay first. It sets unstable_allowed_, and with that still false the gated flags,
        // the shuffle seed and the json and junit formats would be refused even when -Z was given.
        if (auto error = check_unstable_gate()) return Err{std::move(*error)};
        if (auto error = take_gated_flags()) return Err{std::move(*error)};
        if (auto error = take_timing()) return Err{std::move(*error)};
        if (auto error = take_shuffle()) return Err{std::move(*error)};
        if (auto error = take_shuffle_seed()) return Err{std::move(*error)};
        take_plain_flags();
        if (auto error = take_ignored_mode()) return Err{std::move(*error)};
        options_.filters = given_.filters;
        // The `||` stops at the first true operand, so TEST_NOCAPTURE is read only when neither
        // flag was given. The variable can switch capture off, but "0" cannot undo a flag.
        options_.no_capture = given_.has(OptionId::NoCapture) || given_.has(OptionId::NoCaptureHidden) ||
                              switch_from_environment("TEST_NOCAPTURE");
        if (auto error = take_test_threads()) return Err{std::move(*error)};
        if (auto error = take_color()) return Err{std::move(*error)};
        if (auto error = take_format()) return Err{std::move(*error)};
        options_.show_output = given_.has(OptionId::ShowOutput);
        return std::move(options_);
    }

private:
    using Check = std::optional<std::string>;

    // Without -Z this passes and leaves unstable_allowed_ false, so an unstable option is refused
    // later by its own check. The variable is tested before the value, so a misspelt -Z value
    // without TEST_ALLOW_UNSTABLE gets the nightly message.
    Check check_unstable_gate() {
        std::optional<std::string> z = given_.value(OptionId::Z);
        if (!z) return std::nullopt;
        // Only the presence of the variable matters, whatever its value.
        if (!platform::env_text("TEST_ALLOW_UNSTABLE"))
            return "the option `Z` is only accepted on the nightly compiler";
        if (*z != "unstable-options") return "Unrecognized option to `Z`";
        unstable_allowed_ = true;
        return std::nullopt;
    }

    // Writes to `field` only when the flag was given and is allowed; otherwise the caller's
    // initial value stays. The flag's absence is tested first, so ordinary command lines pass
    // without -Z.
    Check gated_flag(OptionId id, bool& field) {
        if (!given_.has(id)) return std::nullopt;
        if (!unstable_allowed_) return unstable_flag_message(id);
        field = true;
        return std::nullopt;
    }

    Check take_gated_flags() {
        if (auto error = gated_flag(OptionId::ForceRunInProcess, options_.force_run_in_process)) return error;
        if (auto error = gated_flag(OptionId::ExcludeShouldPanic, options_.exclude_should_panic)) return error;
        return gated_flag(OptionId::FailFast, options_.fail_fast);
    }

    Check take_timing() {
        bool report_time = false;
        bool ensure_time = false;
        if (auto error = gated_flag(OptionId::ReportTime, report_time)) return error;
        if (auto error = gated_flag(OptionId::EnsureTime, ensure_time)) return error;
        // Either flag turns timing on, and ensure_time alone is passed along. Report-time only
        // calls with false, ensure-time with or without report-time calls with true, and with
        // neither flag timing stays absent.
        if (report_time || ensure_time) options_.timing = engine::read_timing_options(ensure_time);
        return std::nullopt;
    }

    Check take_shuffle() {
        if (auto error = gated_flag(OptionId::Shuffle, options_.shuffle)) return error;
        // TEST_SHUFFLE is consulted only after -Z was accepted and when the flag has not already
        // decided. Without -Z the variable is ignored rather than refused, unlike the flag.
        if (unstable_allowed_ && !options_.shuffle) options_.shuffle = switch_from_environment("TEST_SHUFFLE");
        return std::nullopt;
    }

    Check take_shuffle_seed() {
        // A seed on the command line wins, and TEST_SHUFFLE_SEED is then not read, so a malformed
        // variable does no harm beside it. The gate comes before parsing: a bad number without -Z
        // gets the nightly message.
        if (std::optional<std::string> seed = given_.value(OptionId::ShuffleSeed)) {
            if (!unstable_allowed_) return "The \"shuffle-seed\" option" + std::string(nightly_tail);
            auto number = parse_unsigned_decimal(*seed);
            if (!number)
                return "argument for --shuffle-seed must be a number (error: " + std::string(number.error()) + ")";
            options_.shuffle_seed = number.value();
            return std::nullopt;
        }
        if (!unstable_allowed_) return std::nullopt;
        std::optional<std::string> variable = platform::env_text("TEST_SHUFFLE_SEED");
        if (!variable) return std::nullopt;
        auto number = parse_unsigned_decimal(*variable);
        // Not a command-line mistake, so not an error line: the run stops as
        // a failure of the main thread.
        if (!number)
            engine::raise_fatal("TEST_SHUFFLE_SEED is `" + one_line_form(*variable) + "`, should be a number.");
        // Only the seed is stored; shuffling is not switched on by it.
        options_.shuffle_seed = number.value();
        return std::nullopt;
    }

    void take_plain_flags() {
        options_.exact = given_.has(OptionId::Exact);
        options_.list = given_.has(OptionId::List);
        options_.skip = given_.values(OptionId::Skip);
        options_.run_benchmarks = given_.has(OptionId::Bench);
        // Tests run unless benchmarks alone were asked for: no flag gives tests, --bench gives
        // benchmarks only, and --bench with --test gives both. --test by itself changes nothing.
        options_.run_tests = !given_.has(OptionId::Bench) || given_.has(OptionId::Test);
        options_.log_file = given_.value(OptionId::Logfile);
    }

    Check take_ignored_mode() {
        bool include = given_.has(OptionId::IncludeIgnored);
        bool only = given_.has(OptionId::Ignored);
        if (include && only) return "the options --include-ignored and --ignored are mutually exclusive";
        // Both flags together were refused above, so the order of the two conditions does not
        // matter.
        options_.ignored_mode = include ? IgnoredMode::Include : only ? IgnoredMode::Only : IgnoredMode::Normal;
        return std::nullopt;
    }

    // Absence leaves test_threads empty instead of filling in a default, so a later reader can
    // still tell that no count was given.
    Check take_test_threads() {
        std::optional<std::string> text = given_.value(OptionId::TestThreads);
        if (!text) return std::nullopt;
        auto number = parse_unsigned_decimal(*text);
        if (!number)
            return "argument for --test-threads must be a number > 0 (error: " + std::string(number.error()) + ")";
        // Zero is a valid unsigned decimal and gets through the parser, hence a separate test with
        // its own message.
        if (number.value() == 0) return "argument for --test-threads must not be 0";
        options_.test_threads = number.value();
        return std::nullopt;
    }

    // The words must match exactly, so "Always" is refused. Without the option the Auto default of
    // RunOptions stays.
    Check take_color() {
        std::optional<std::string> text = given_.value(OptionId::Color);
        if (!text) return std::nullopt;
        if (*text == "auto")
            options_.color = ColorMode::Auto;
        else if (*text == "always")
            options_.color = ColorMode::Always;
        else if (*text == "never")
            options_.color = ColorMode::Never;
        else
            return "argument for --color must be auto, always, or never (was " + one_line_form(*text) + ")";
        return std::nullopt;
    }

    // An explicit format outranks the quiet flag, which is looked at only when --format is absent:
    // --quiet with --format=pretty gives Pretty.
    Check take_format() {
        std::optional<std::string> text = given_.value(OptionId::Format);
        if (!text) {
            options_.format = given_.has(OptionId::Quiet) ? ReportFormat::Terse : ReportFormat::Pretty;
            return std::nullopt;
        }
        if (*text == "pretty") {
            options_.format = ReportFormat::Pretty;
        } else if (*text == "terse") {
            options_.format = ReportFormat::Terse;
        } else if (*text == "json" || *text == "junit") {
            // The gate covers just these two formats and sits inside their branch, so an unknown
            // word gets the list of accepted formats instead of the nightly message.
            if (!unstable_allowed_) return "The \"" + *text + "\" format" + std::string(nightly_tail);
            options_.format = *text == "json" ? ReportFormat::Json : ReportFormat::Junit;
        } else {
            return "argument for --format must be pretty, terse, json or junit (was " + one_line_form(*text) + ")";
        }
        return std::nullopt;
    }

    // A reference, not a copy: the scanned arguments must outlive the builder.
    const ScannedArguments& given_;
    RunOptions options_;
    // Becomes true only in check_unstable_gate, once both the variable and the -Z value have been
    // accepted.
    bool unstable_allowed_ = false;
};

}  // namespace

ParseResult parse_command_line(const std::vector<std::string>& arguments, std::string_view cases_help) {
    std::string_view program_name = arguments.empty() ? std::string_view() : std::string_view(arguments.front());
    std::span<const std::string> rest(arguments);
    // An empty list has no program name to drop, and subspan(1) on an empty span would be
    // undefined behaviour.
    if (!rest.empty()) rest = rest.subspan(1);

    auto scanned = scan_arguments(rest, option_table());
    if (!scanned) return CommandLineError{std::move(scanned).error()};
    // Must precede the builder, which reads single values through value() and so would silently
    // use the first of several. It also precedes help, so a doubled option is refused even next to
    // --help.
    if (auto repeated = find_repetition(scanned.value(), option_table())) return CommandLineError{std::move(*repeated)};

    // Help is shown before any check, so a wrong value next to --help does not hide it.
    if (scanned.value().has(OptionId::Help)) {
        write_help(program_name, cases_help);
        return HelpShown{};
    }

    auto options = OptionsBuilder(scanned.value()).build();
    if (!options) return CommandLineError{std::move(options).error()};
    // Reached only after every check has passed, so a refused command line prints no deprecation
    // warning.
    if (options.value().log_file) {
        // No line end: whatever standard output receives next follows directly.
        if (platform::IoStatus written = platform::write_stdout("warning: `--logfile` is deprecated"); !written)
            return WarningNotWritten{written.error()};
    }
    return std::move(options).value();
}

}  // namespace runner::cli
