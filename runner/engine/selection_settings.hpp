#pragma once

#include <string>
#include <vector>

namespace runner::engine {

// What happens to cases marked as ignored: reported and not run (Normal), run
// like the others (Include), or the only ones kept, and run (Only).
enum class IgnoredMode { Normal, Include, Only };

// What choosing the cases to list or run reads from the command line.
struct SelectionSettings {
    std::vector<std::string> filters;
    bool exact = false;
    std::vector<std::string> skip;
    IgnoredMode ignored_mode = IgnoredMode::Normal;
    bool exclude_should_panic = false;
    // Read by a run only: benchmarks run as benchmarks instead of once as plain cases.
    bool run_benchmarks = false;
};

}  // namespace runner::engine
