/*
 * Carries one case from its folder to a verdict. The inputs are read first, then a temporary home
 * is made and filled, the tool is run in it, and the exit code and outputs are compared with the
 * folder's files or recorded into them. Problems end the case through RUNNER_FAIL, with a message
 * that names the case folder, so later steps can rely on earlier ones having succeeded.
 */
#include "cli_cases/case_run.hpp"

#include <algorithm>
#include <string>
#include <system_error>

#include "cli_cases/case_inputs.hpp"
#include "runner/golden/golden_files.hpp"
#include "runner/golden/home.hpp"
#include "runner/runner.hpp"

namespace cli_cases {
namespace {

namespace golden = runner::golden;
namespace fs = std::filesystem;

// u8string yields char8_t elements, which do not convert to std::string directly, so the bytes are
// copied over unchanged.
std::string utf8_text(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string folder_text(const fs::path& folder) { return "case folder " + golden::normalized_path_text(folder); }

// Copies what is in `files` into `home`; a symbolic link is copied as the
// link it is, never followed, wherever it points.
void copy_files(const fs::path& folder, const fs::path& home) {
    std::error_code error;
    // The home already exists, so the contents of `files` land directly in it, not in a subfolder:
    // files/a/b becomes a/b in the home.
    fs::copy(folder / "files", home, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) RUNNER_FAIL(folder_text(folder) + ": files cannot be copied into the home: " + error.message());
}

// The link itself is examined, so a dangling link counts as there. So does a file whose status
// cannot be read, which means its check is run and not silently skipped.
bool is_there(const fs::path& file) {
    std::error_code ignored;
    return fs::symlink_status(file, ignored).type() != fs::file_type::not_found;
}

// The signal is looked at first, so a killed tool is described by its signal and not by an exit
// code.
std::string ending_text(const golden::ToolRun& run) {
    if (run.signal) return "the tool was ended by signal " + std::to_string(*run.signal);
    return "the tool exited with " + std::to_string(golden::exit_code(run));
}

[[noreturn]] void fail_folder(const fs::path& folder, const CaseFolderError& error) {
    RUNNER_FAIL(folder_text(folder) + ": " + error.file + " " + error.problem);
}

// A golden-file check and a tool run positioned at the macro, as the runner's checks are.
#define CHECK_BYTES ::runner::located(&golden::GoldenFolder::check_bytes, ::runner::SourceLocation::current())
#define RUN_TOOL ::runner::located(&golden::run_tool, ::runner::SourceLocation::current())

// The exit code first, then the outputs whose files exist. Under
// GOLDEN_UPDATE=1 the answers are recorded instead: only a file whose
// expectation differs is written, `exitcode` is made when it is missing.
void hold_to_account(const fs::path& folder, const golden::ToolRun& run) {
    // When recording, the expected code is not read at all, so a missing or malformed exitcode
    // does not fail the case before it can be written.
    if (golden::golden_update_requested()) {
        golden::record_exit_code_file(folder / "exitcode", golden::exit_code(run));
    } else {
        auto expected = read_expected_exit_code(folder);
        if (!expected) fail_folder(folder, expected.error());
        // A wrong exit code ends the case here, before the outputs are compared.
        if (expected.value() != golden::exit_code(run))
            RUNNER_FAIL(folder_text(folder) + ": exitcode expects " + std::to_string(expected.value()) + ", but " +
                        ending_text(run));
    }
    const golden::GoldenFolder answers(folder);
    // An output without a file is ignored in both modes. To have standard output recorded, a
    // stdout file must exist first, even an empty one.
    if (is_there(folder / "stdout")) CHECK_BYTES(answers, run.stdout_bytes, "stdout");
    if (is_there(folder / "stderr")) CHECK_BYTES(answers, run.stderr_bytes, "stderr");
}

}  // namespace

golden::ToolCommand tool_command(const fs::path& tool, const CaseInputs& inputs, const fs::path& home) {
    golden::ToolCommand command{.program = tool, .arguments = inputs.arguments};
    // Set before the case's own lines are applied, so `env` can override or remove either one.
    // "HOME=/x" changes HOME alone and leaves USERPROFILE on the home.
    command.environment = {{"HOME", utf8_text(home)}, {"USERPROFILE", utf8_text(home)}};
    for (const EnvironmentChange& change : inputs.environment) {
        // Any earlier entry of that name goes first, so "X=1" followed by "X=2" leaves just X=2. A
        // removal also adds the name to `removed`, since erasing only undoes what was set in this
        // list.
        std::erase_if(command.environment, [&](const auto& entry) { return entry.first == change.name; });
        if (change.value)
            command.environment.emplace_back(change.name, *change.value);
        else
            command.removed.push_back(change.name);
    }
    command.input = inputs.input;
    command.working_directory = home;
    command.time_limit = inputs.time_limit;
    return command;
}

void run_case(const fs::path& folder, const fs::path& tool) {
    auto inputs = read_case_inputs(folder);
    if (!inputs) fail_folder(folder, inputs.error());

    // Made only after the inputs were read, so an unusable folder fails before a home exists.
    const golden::Home home = golden::Home::create();
    if (inputs.value().has_files) copy_files(folder, home.path());
    const golden::ToolRun run = RUNNER_EXPECT_OK(RUN_TOOL(tool_command(tool, inputs.value(), home.path())),
                                                 "cannot start " + golden::normalized_path_text(tool));
    hold_to_account(folder, run);
}

}  // namespace cli_cases
