#include "cli_cases/case_table.hpp"

#include <algorithm>
#include <system_error>

#include "cli_cases/case_run.hpp"
#include "runner/golden/tool_run.hpp"
#include "runner/runner.hpp"
#include "runner/vocabulary/debug_form.hpp"

namespace cli_cases {

std::string case_name(const std::filesystem::path& folder_name) {
    // Escaped rather than made lossy: a name stays one line in every report,
    // and two folders whose names differ only in bytes that are not UTF-8
    // stay two cases.
    const std::u8string name = folder_name.u8string();
    return runner::one_line_form(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

runner::Result<std::vector<runner::CaseDescriptor>, std::string> case_table(const std::filesystem::path& cases_folder,
                                                                            const std::filesystem::path& tool) {
    auto unreadable = [&](const std::error_code& error) {
        return runner::Err{"cannot read the case folders in " +
                           runner::one_line_form(runner::golden::normalized_path_text(cases_folder)) + ": " +
                           error.message()};
    };
    std::error_code error;
    std::filesystem::directory_iterator entries(cases_folder, error);
    if (error) return unreadable(error);

    std::vector<std::filesystem::path> folders;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        // A link to a folder is a case too; an entry whose kind cannot be told
        // is none, and neither is `files/`, which every case shares.
        std::error_code ignored;
        if (entries->is_directory(ignored) && entries->path().filename() != "files") folders.push_back(entries->path());
    }
    if (error) return unreadable(error);

    std::vector<runner::CaseDescriptor> table;
    for (const std::filesystem::path& folder : folders) {
        runner::CaseDescriptor descriptor;
        descriptor.name = case_name(folder.filename());
        descriptor.source_file = runner::golden::normalized_path_text(folder / "cmd");
        descriptor.start_line = descriptor.end_line = 1;
        descriptor.start_col = descriptor.end_col = 1;
        descriptor.kind = runner::CaseKind::Integration;
        // Cases of two folders in one CI report stay apart.
        descriptor.report_class = runner::golden::normalized_path_text(cases_folder);
        descriptor.entry = runner::CaseEntry::plain_case([folder, tool]() -> runner::EntryResult {
            run_case(folder, tool);
            return std::nullopt;
        });
        table.push_back(std::move(descriptor));
    }
    std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return table;
}

}  // namespace cli_cases
