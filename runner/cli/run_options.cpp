/*
 * Settles two choices that parsed options can leave open: how many workers to use and whether
 * reports are coloured.
 */
#include "runner/cli/run_options.hpp"

#include <optional>
#include <string>

#include "runner/engine/fatal_failure.hpp"
#include "runner/platform/environment.hpp"
#include "runner/platform/thread.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/unsigned_decimal.hpp"

namespace runner::cli {

std::uint64_t default_thread_count() {
    std::optional<std::string> variable = platform::env_text("TEST_THREADS");
    if (!variable) return platform::logical_processor_count();
    auto number = parse_unsigned_decimal(*variable);
    // The failed parse is tested first, so value() is read only on success. Zero parses correctly
    // and needs its own test.
    if (!number || number.value() == 0)
        engine::raise_fatal("TEST_THREADS is `" + one_line_form(*variable) + "`, should be a positive integer.");
    return number.value();
}

bool use_color(ColorMode mode, bool no_capture, bool stdout_is_terminal) {
    switch (mode) {
        case ColorMode::Always: return true;
        case ColorMode::Never: return false;
        case ColorMode::Auto: break;
    }
    // Only Auto gets here; the explicit modes have already returned, whatever the terminal or
    // capture setting.
    return !no_capture && stdout_is_terminal;
}

}  // namespace runner::cli
