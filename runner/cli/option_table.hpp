#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace runner::cli {

// Every option the runner knows, in the order of the help listing and of the
// repetition check; the hidden --nocapture comes last.
enum class OptionId : std::size_t {
    IncludeIgnored,
    Ignored,
    ForceRunInProcess,
    ExcludeShouldPanic,
    Test,
    Bench,
    List,
    FailFast,
    Help,
    Logfile,
    NoCapture,
    TestThreads,
    Skip,
    Quiet,
    Exact,
    Color,
    Format,
    ShowOutput,
    Z,
    ReportTime,
    EnsureTime,
    Shuffle,
    ShuffleSeed,
    NoCaptureHidden,
};

inline constexpr std::size_t option_count = static_cast<std::size_t>(OptionId::NoCaptureHidden) + 1;

enum class Arity {
    Flag,             // takes no value
    Value,            // takes exactly one value, given at most once
    RepeatableValue,  // takes one value each time, may be given any number of times
};

// One row of the option table. A description of several lines keeps its
// lines separated by '\n'; the help text rewraps them.
struct OptionSpec {
    OptionId id;
    char short_name;             // '\0' when the option has none
    std::string_view long_name;  // empty when the option has none
    Arity arity;
    std::string_view hint;  // the word shown after a value option in the help
    std::string_view description;
    bool hidden;  // accepted, but left out of the help listing
};

// The runner's options, indexed by OptionId.
std::span<const OptionSpec, option_count> option_table();

inline const OptionSpec& option_spec(OptionId id) { return option_table()[static_cast<std::size_t>(id)]; }

// The name an option is called by in messages: its long name, or its short
// name when it has no long name.
std::string display_name(const OptionSpec& spec);

}  // namespace runner::cli
