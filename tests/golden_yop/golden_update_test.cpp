// GOLDEN_UPDATE=1 against a tool whose answers changed: a suite built for a
// project folder of its own (a copy of this project's golden files and the
// broken tool as its default tool) records exactly the differing answers,
// leaves the other golden files untouched, and passes afterwards. Without
// the variable nothing under the golden folder is ever written.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>

#include "runner/platform/file_contents.hpp"
#include "tests/golden_yop/golden_test_support.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace {

namespace fs = std::filesystem;
using golden_test::ScratchTempDir;
using runner::test_support::ChildResult;
using runner::test_support::EnvironmentChanges;
using runner::test_support::run_child;

const fs::path project = UPDATE_PROJECT;
const fs::path golden_folder = project / "tests/golden/yop";

struct FileState {
    std::string bytes;
    fs::file_time_type modified;
    bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> golden_files() {
    std::map<std::string, FileState> files;
    for (const auto& entry : fs::directory_iterator(golden_folder)) {
        runner::Bytes bytes = runner::platform::read_file(entry.path()).value();
        files[entry.path().filename().string()] = {std::string(bytes.begin(), bytes.end()),
                                                   fs::last_write_time(entry.path())};
    }
    return files;
}

// The project folder afresh: this project's golden files, dated well in the
// past so that a rewrite shows in the modification time, and the broken tool
// as the default tool.
void prepare_project() {
    fs::remove_all(project);
    fs::create_directories(golden_folder);
    fs::copy(fs::path(PROJECT_FOLDER) / "tests/golden/yop", golden_folder);
    for (const auto& entry : fs::directory_iterator(golden_folder))
        fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(24 * 1000));
    fs::create_directories(project / "target/debug");
    fs::create_symlink(BROKEN_YOP, project / "target/debug/yop");
}

ChildResult run_update_suite(const ScratchTempDir& temp, const std::string& fault,
                             const std::optional<std::string>& update) {
    EnvironmentChanges changes{{"TMPDIR", temp.path().string()},
                               {"STAND_IN_YOP", STAND_IN_YOP},
                               {"BROKEN_YOP_FAULT", fault},
                               {"GOLDEN_UPDATE", update}};
    return run_child(GOLDEN_YOP_UPDATE, {"--test-threads", "1"}, changes);
}

std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(GoldenUpdate, RewritesExactlyTheDifferingFilesAndTheNextRunPasses) {
    prepare_project();
    ScratchTempDir temp;
    const std::map<std::string, FileState> before = golden_files();

    ChildResult update = run_update_suite(temp, "changed_answers", "1");
    EXPECT_EQ(update.status, 0) << update.out;
    const std::string rewritten = "golden file rewritten: " + golden_folder.string() + "/";
    EXPECT_EQ(sorted_lines(update.err),
              (std::vector<std::string>{rewritten + "list_empty.stdout", rewritten + "stop_all.exitcode",
                                        rewritten + "stop_nonexistent.exitcode"}));

    std::map<std::string, FileState> after = golden_files();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after["stop_all.exitcode"].bytes, "4\n");
    EXPECT_EQ(after["stop_nonexistent.exitcode"].bytes, "4\n");
    EXPECT_EQ(after["list_empty.stdout"].bytes, "newcomer\tup\n");
    for (const auto& [name, state] : before) {
        SCOPED_TRACE(name);
        bool rewritten_file = update.err.find(rewritten + name + "\n") != std::string::npos;
        EXPECT_EQ(after[name] == state, !rewritten_file);
        if (rewritten_file) {
            EXPECT_NE(after[name].modified, state.modified);
        }
    }

    ChildResult next = run_update_suite(temp, "changed_answers", std::nullopt);
    EXPECT_EQ(next.status, 0) << next.out;
    EXPECT_EQ(next.err, "");
    EXPECT_EQ(golden_files(), after);
    EXPECT_TRUE(temp.entries().empty()) << "a home was left behind";
}

// Without GOLDEN_UPDATE=1 a changed answer fails its case and no golden file
// changes; with it, a missing marker still fails, as markers are no golden files.
TEST(GoldenUpdate, NothingIsWrittenWithoutTheVariableAndMarkersStillFail) {
    const struct {
        const char* fault;
        std::optional<std::string> update;
        const char* failing_case;
    } rows[] = {
        {"changed_answers", std::nullopt, "test golden_stop_all ... FAILED"},
        {"changed_answers", "0", "test golden_list_empty ... FAILED"},
        {"changed_answers", "yes", "test golden_stop_nonexistent ... FAILED"},
        {"lower_case", "1", "test golden_setup ... FAILED"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fault) + " with GOLDEN_UPDATE=" + row.update.value_or("(unset)"));
        prepare_project();
        ScratchTempDir temp;
        const std::map<std::string, FileState> before = golden_files();
        ChildResult result = run_update_suite(temp, row.fault, row.update);
        EXPECT_EQ(result.status, 101);
        EXPECT_NE(result.out.find(row.failing_case), std::string::npos) << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(golden_files(), before);
    }
}

}  // namespace
