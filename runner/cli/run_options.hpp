#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/engine/selection_settings.hpp"
#include "runner/engine/timing.hpp"

namespace runner::cli {

// Selection owns the meaning of the ignored modes; the command line only names them.
using engine::IgnoredMode;

enum class ColorMode { Auto, Always, Never };
enum class ReportFormat { Pretty, Terse, Json, Junit };

// The parsed command line; read-only once parsing is done.
struct RunOptions {
    bool list = false;
    std::vector<std::string> filters;
    bool exact = false;
    std::vector<std::string> skip;
    IgnoredMode ignored_mode = IgnoredMode::Normal;
    bool exclude_should_panic = false;
    bool run_tests = true;
    bool run_benchmarks = false;
    bool force_run_in_process = false;
    bool fail_fast = false;
    std::optional<std::string> log_file;
    bool no_capture = false;
    ColorMode color = ColorMode::Auto;
    ReportFormat format = ReportFormat::Pretty;
    bool show_output = false;
    std::optional<std::uint64_t> test_threads;
    bool shuffle = false;
    std::optional<std::uint64_t> shuffle_seed;
    std::optional<engine::TimingOptions> timing;

    // Not from the command line: what a build system running the program asks
    // through the environment (test_protocol.hpp). Absent unless it asks.
    std::optional<engine::Shard> shard;
    std::optional<std::string> xml_output_file;
};

// The worker count when --test-threads is absent: TEST_THREADS, else the
// number of logical processors. A bad TEST_THREADS is a fatal runner failure.
// Read on every call: the runner asks once while setting up the reporter and
// once when starting the workers, and never while listing.
std::uint64_t default_thread_count();

// Whether the pretty and terse reports colour their words: always, never, or
// under auto exactly when output capture is on and standard output is a
// terminal. The number of worker threads plays no part.
bool use_color(ColorMode mode, bool no_capture, bool stdout_is_terminal);

}  // namespace runner::cli
