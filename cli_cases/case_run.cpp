#include "cli_cases/case_run.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli_cases/case_inputs.hpp"
#include "runner/golden/golden_files.hpp"
#include "runner/golden/home.hpp"
#include "runner/golden/text_expectation.hpp"
#include "runner/runner.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/utf8.hpp"

namespace cli_cases {
namespace {

namespace golden = runner::golden;
namespace fs = std::filesystem;

// How much of the tool's outputs a wrong exit code shows.
constexpr std::size_t shown_stderr_lines = 40;
constexpr std::size_t shown_stdout_lines = 10;

// u8string yields char8_t elements, which do not convert to std::string directly, so the bytes are
// copied over unchanged.
std::string utf8_text(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string_view as_text(const runner::Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A folder's path in a one-line message, where a line feed in a name stays escaped.
std::string folder_text(const fs::path& folder) {
    return "case folder " + runner::one_line_form(golden::normalized_path_text(folder));
}

// Copies what is in `files` into `home`, over what an earlier copy put there;
// a symbolic link is copied as the link it is, never followed, wherever it points.
void copy_files(const fs::path& folder, const fs::path& home) {
    std::error_code error;
    fs::copy(folder / "files", home,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing,
             error);
    if (error)
        golden::fail_at(folder_text(folder) + ": files cannot be copied into the home: " + error.message(),
                        {folder / "files", 1, 1});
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

std::string expectation_text(const ExitExpectation& expected) {
    switch (expected.kind) {
        case ExitExpectation::Kind::AnyExit: return "any exit";
        case ExitExpectation::Kind::NonZero: return "an exit code other than 0";
        case ExitExpectation::Kind::Exactly: break;
    }
    return std::to_string(expected.code);
}

// At the file that cannot be used, also when it is missing.
[[noreturn]] void fail_folder(const fs::path& folder, const CaseFolderError& error) {
    golden::fail_at(folder_text(folder) + ": " + error.file + " " + error.problem, {folder / error.file, 1, 1});
}

// One thing a case found wrong: where, and what.
struct Mismatch {
    golden::FilePosition where;
    std::string text;
};

// The lines of an output of the tool, indented under their heading; nothing when it is empty.
std::string output_shown(std::string_view heading, const runner::Bytes& output, std::size_t max_lines) {
    if (output.empty()) return {};
    std::string shown = golden::shown_lines(runner::utf8_lossy(as_text(output)), max_lines);
    if (shown.ends_with('\n')) shown.pop_back();
    std::string text = "\n" + std::string(heading) + ":";
    std::size_t from = 0;
    while (from <= shown.size()) {
        std::size_t end = shown.find('\n', from);
        if (end == std::string::npos) end = shown.size();
        text += "\n    " + shown.substr(from, end - from);
        from = end + 1;
    }
    return text;
}

// The exit code against `exitcode`; under GOLDEN_UPDATE=1 recorded instead,
// "*" and "!0" kept while they still hold.
void check_exit(const fs::path& folder, const golden::ToolRun& run, std::vector<Mismatch>& found) {
    const fs::path file = folder / "exitcode";
    auto expected = read_expected_exit_code(folder);
    if (golden::golden_update_requested()) {
        if (expected && meets(expected.value(), run.code)) return;
        if (!expected || expected.value().kind == ExitExpectation::Kind::Exactly || run.signal) {
            golden::record_exit_code_file(file, golden::exit_code(run));
            return;
        }
        golden::record_golden_file(file, exit_expectation_text({ExitExpectation::Kind::Exactly, *run.code}));
        return;
    }
    if (!expected) fail_folder(folder, expected.error());
    if (meets(expected.value(), run.code)) return;
    found.push_back({{file, 1, 1},
                     "exitcode expects " + expectation_text(expected.value()) + ", but " + ending_text(run) +
                         output_shown("its standard error", run.stderr_bytes, shown_stderr_lines) +
                         output_shown("its standard output", run.stdout_bytes, shown_stdout_lines)});
}

// `actual` with the home's real path, its links resolved, written as the home
// path: a tool that resolves its working folder (git does) names the home so
// where the temporary folder lies behind a link.
runner::Bytes with_real_home(const runner::Bytes& actual, const fs::path& home) {
    std::error_code error;
    const fs::path real = fs::canonical(home, error);
    if (error || real == home) return actual;
    const std::string replaced = golden::with_home_placeholder(as_text(actual), utf8_text(real));
    if (replaced == as_text(actual)) return actual;
    // Placed back as the home path, so that [HOME] and GOLDEN_UPDATE treat both alike.
    std::string text;
    std::size_t from = 0;
    for (std::size_t at = replaced.find("[HOME]"); at != std::string::npos; at = replaced.find("[HOME]", from)) {
        text += replaced.substr(from, at - from) + utf8_text(home);
        from = at + 6;
    }
    text += replaced.substr(from);
    return runner::Bytes(text.begin(), text.end());
}

// `actual` against the expectation file `file`, named `label` in the failure;
// under GOLDEN_UPDATE=1 recorded instead, also when the file is missing.
void check_file(const fs::path& file, std::string_view label, const runner::Bytes& actual, const fs::path& home,
                std::vector<Mismatch>& found) {
    auto expected = golden::read_file_bytes(file);
    if (!expected) {
        if (golden::golden_update_requested()) {
            const runner::Bytes seen = with_real_home(actual, home);
            golden::record_golden_file(file, golden::with_home_placeholder(as_text(seen), utf8_text(home)));
            return;
        }
        found.push_back(
            {{file, 1, 1}, std::string(label) + ": " + golden::read_failure_message(file, expected.error())});
        return;
    }
    auto mismatch = golden::golden_mismatch(expected.value(), with_real_home(actual, home), utf8_text(home));
    if (!mismatch) return;
    if (golden::golden_update_requested()) {
        golden::record_golden_file(file, mismatch->updated);
        return;
    }
    found.push_back({{file, mismatch->line, 1}, std::string(label) + " differs:\n" + mismatch->difference});
}

// The files of `after/` against the home's files of the same names.
void check_after(const fs::path& folder, const fs::path& home, std::vector<Mismatch>& found) {
    const fs::path after = folder / "after";
    std::error_code error;
    if (!fs::is_directory(after, error)) return;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator entry(after, error), end; !error && entry != end; entry.increment(error))
        if (!entry->is_directory()) files.push_back(entry->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const fs::path relative = file.lexically_relative(after);
        const std::string label = "after/" + golden::normalized_path_text(relative);
        auto written = golden::read_file_bytes(home / relative);
        if (!written) {
            found.push_back({{file, 1, 1}, label + ": the home holds no " + golden::normalized_path_text(relative)});
            continue;
        }
        check_file(file, label, written.value(), home, found);
    }
}

// One step: the tool run once in the case's home, as `step` asks.
struct Step {
    fs::path folder;
    std::string name;  // empty for a case of one step
    CaseInputs inputs;
};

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
    const fs::path cases_folder = folder.parent_path();
    auto shared = read_shared_inputs(cases_folder);
    if (!shared)
        golden::fail_at("folder of cases " + runner::one_line_form(golden::normalized_path_text(cases_folder)) + ": " +
                            shared.error().file + " " + shared.error().problem,
                        {cases_folder / shared.error().file, 1, 1});

    std::vector<Step> steps;
    std::vector<EnvironmentChange> case_environment = shared.value().environment;
    bool case_has_files = false;
    const std::vector<fs::path> step_paths = step_folders(folder);
    if (step_paths.empty()) {
        auto inputs = read_case_inputs(folder);
        if (!inputs) fail_folder(folder, inputs.error());
        case_has_files = inputs.value().has_files;
        steps.push_back({folder, {}, std::move(inputs).value()});
    } else {
        auto own = read_shared_inputs(folder);
        if (!own) fail_folder(folder, own.error());
        case_has_files = own.value().has_files;
        case_environment.insert(case_environment.end(), own.value().environment.begin(), own.value().environment.end());
        for (const fs::path& step : step_paths) {
            auto inputs = read_case_inputs(step);
            if (!inputs) fail_folder(step, inputs.error());
            steps.push_back({step, utf8_text(step.filename()), std::move(inputs).value()});
        }
    }
    // The shared lines come first, so that a case's own win.
    for (Step& step : steps)
        step.inputs.environment.insert(step.inputs.environment.begin(), case_environment.begin(),
                                       case_environment.end());

    const golden::Home home = golden::Home::create();
    if (shared.value().has_files) copy_files(cases_folder, home.path());
    if (case_has_files) copy_files(folder, home.path());
    for (std::size_t index = 0; index < steps.size(); ++index) {
        Step& step = steps[index];
        if (!step.name.empty() && step.inputs.has_files) copy_files(step.folder, home.path());
        // The input moves into the command, so that a large one is held once.
        std::string input = std::exchange(step.inputs.input, {});
        golden::ToolCommand command = tool_command(tool, step.inputs, home.path());
        command.input = std::move(input);
        auto started = golden::run_tool_bounded(command);
        if (!started)
            golden::fail_at("cannot start " + runner::one_line_form(golden::normalized_path_text(tool)) + ": " +
                                debug_form(started.error()),
                            {step.folder / "cmd", 1, 1});
        if (started.value().cut == golden::BoundedRun::Cut::Late)
            golden::fail_at(started.value().failure, {step.folder / "timeout", 1, 1});
        if (!started.value().run) golden::fail_at(started.value().failure, {step.folder / "cmd", 1, 1});
        const golden::ToolRun& run = *started.value().run;
        std::vector<Mismatch> found;
        check_exit(step.folder, run, found);
        const std::pair<const char*, const runner::Bytes*> outputs[] = {{"stdout", &run.stdout_bytes},
                                                                        {"stderr", &run.stderr_bytes}};
        for (const auto& [output, bytes] : outputs)
            if (is_there(step.folder / output)) check_file(step.folder / output, output, *bytes, home.path(), found);
        if (index + 1 == steps.size()) check_after(folder, home.path(), found);
        if (found.empty()) continue;
        std::string message = folder_text(folder);
        if (!step.name.empty()) message += ", step " + step.name;
        message += found.size() == 1 ? ":" : ": " + std::to_string(found.size()) + " mismatches:";
        for (const Mismatch& mismatch : found) message += "\n" + mismatch.text;
        golden::fail_at(std::move(message), found.front().where);
    }
}

}  // namespace cli_cases
