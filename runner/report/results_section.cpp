/*
 * Writes captured output and names as two blocks under the same heading. One pass over the cases
 * gathers both, then the names are sorted, which leaves the output block in list order.
 */
#include "runner/report/results_section.hpp"

#include <algorithm>
#include <string>

#include "runner/report/colored_word.hpp"
#include "runner/vocabulary/utf8.hpp"

namespace runner::report {

IoStatus results_section(ReportOutput& output, const std::vector<engine::CaseWithOutput>& cases,
                         std::string_view title) {
    const std::string heading = "\n" + std::string(title) + ":\n";
    if (auto status = write_flushed(output, heading); !status) return status;

    // These views point into the descriptors' names, which must stay in place until the last line
    // is written.
    std::vector<std::string_view> names;
    std::string block;
    for (const auto& finished : cases) {
        names.push_back(finished.descriptor->name);
        if (finished.output.empty()) continue;
        block += "---- ";
        block += finished.descriptor->name;
        block += " stdout ----\n";
        block += utf8_lossy(finished.output);
        block += "\n";
    }
    // Without any output the two headings follow each other directly; the name list is written
    // either way.
    if (!block.empty()) {
        if (auto status = write_flushed(output, "\n"); !status) return status;
        if (auto status = write_flushed(output, block); !status) return status;
    }

    if (auto status = write_flushed(output, heading); !status) return status;
    std::sort(names.begin(), names.end());
    for (auto name : names) {
        if (auto status = write_flushed(output, "    " + std::string(name) + "\n"); !status) return status;
    }
    return {};
}

}  // namespace runner::report
