#pragma once

namespace runner::platform {

// Puts a placeholder in each closed standard descriptor (input, output,
// error), so that no file or pipe opened later takes its place: a log file
// opened while standard output is closed would otherwise receive the report.
// Reading or writing a placeholder fails as it did while it was closed.
void hold_standard_descriptors();

}  // namespace runner::platform
