// The golden-file checks seen from outside: a suite whose cases fail in each
// way a golden file can disagree, its report compared whole with the
// expected file; and the same suite under GOLDEN_UPDATE=1, which rewrites
// exactly the differing files and passes afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "runner/platform/file_contents.hpp"
#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using runner::test_support::ChildResult;
using runner::test_support::run_child;

// Replaces each occurrence of the folder after the varying parts are masked. The search goes on
// from where the mask was put, so the folder must not be empty or part of the mask, or the loop
// would not end.
std::string masked(std::string text, const std::string& folder, const std::string& mask) {
    text = runner::test_support::mask_varying(text);
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
        text.replace(at, folder.size(), mask);
    return text;
}

// Gives the bytes unchanged, so carriage returns and NUL bytes count in the comparisons below.
std::string text_of(const fs::path& file) {
    runner::Bytes bytes = runner::platform::read_file(file).value();
    return {bytes.begin(), bytes.end()};
}

TEST(GoldenFilesSuite, EachMismatchReportsItsLinesThenTheDiffOrTheOffset) {
    // GOLDEN_UPDATE is taken out of the child's environment: if it were set around this test, the
    // checks would record instead of fail. One thread keeps the cases from mixing their order in
    // the report.
    ChildResult result = run_child(GOLDEN_FILES_SUITE, {"--test-threads", "1"}, {{"GOLDEN_UPDATE", std::nullopt}});
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(result.err, "");
    runner::test_support::expect_equals_file(
        masked(result.out, PROJECT_FOLDER, "<PROJECT>"),
        std::string(PROJECT_FOLDER) + "/tests/runner/golden/expected/golden_files_suite.txt");
}

TEST(GoldenFilesSuite, GoldenUpdateRewritesTheDifferingFilesOnlyAndTheNextRunPasses) {
    runner::test_support::TemporaryDirectory directory;
    const fs::path folder = directory.path() / "golden";
    // The update run writes into this copy, so the golden files in the source tree stay as they
    // are.
    fs::copy(GOLDEN_FILES_SUITE_DIR, folder);
    const std::string same_before = text_of(folder / "same.stdout");
    // Set far back, so that even a rewrite with the same content would show as a newer time.
    const auto same_time = fs::last_write_time(folder / "same.stdout") - std::chrono::hours(1000);
    fs::last_write_time(folder / "same.stdout", same_time);

    ChildResult update = run_child(GOLDEN_FILES_SUITE, {"--test-threads", "1"},
                                   {{"GOLDEN_UPDATE", "1"}, {"GOLDEN_FILES_SUITE_DIR", folder.string()}});
    EXPECT_EQ(update.status, 0) << update.out;
    std::vector<std::string> lines;
    std::istringstream err(update.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    // The files are reported in the order the checks ran, which is not the order of their names,
    // so the lines are sorted before they are compared.
    std::sort(lines.begin(), lines.end());
    const std::string rewritten = "golden file rewritten: " + folder.string() + "/";
    // fruits.exitcode and same.stdout are checked by the cases too, but already agree, so they
    // must not be listed.
    EXPECT_EQ(lines, (std::vector<std::string>{rewritten + "failing.exitcode", rewritten + "fruits.stderr",
                                               rewritten + "fruits.stdout", rewritten + "image.bin"}));
    EXPECT_EQ(text_of(folder / "fruits.stdout"), "apple\ncherry\r\ndate");
    EXPECT_EQ(text_of(folder / "failing.exitcode"), "3\n");
    EXPECT_EQ(text_of(folder / "fruits.exitcode"), "0\n");
    EXPECT_EQ(text_of(folder / "fruits.stderr"), "");
    // The length is given because the content holds a NUL byte, at which a plain literal would
    // end.
    EXPECT_EQ(text_of(folder / "image.bin"), std::string("\x89PNG\x00\x01\x03\x04", 8));
    EXPECT_EQ(fs::last_write_time(folder / "same.stdout"), same_time);

    // The same folder without GOLDEN_UPDATE: the checks compare again, and pass only if what was
    // recorded reads back as equal.
    ChildResult next = run_child(GOLDEN_FILES_SUITE, {"--test-threads", "1"},
                                 {{"GOLDEN_UPDATE", std::nullopt}, {"GOLDEN_FILES_SUITE_DIR", folder.string()}});
    EXPECT_EQ(next.status, 0) << next.out;
    EXPECT_EQ(next.err, "");
}

}  // namespace
