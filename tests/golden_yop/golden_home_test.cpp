/*
 * Checks how a golden case's private home is made, filled, moved and removed, and how its folder
 * name is drawn. Tests that touch the disk first declare a ScratchTempDir, which points TMPDIR at
 * an empty folder, so homes appear there and leftovers can be seen. Declaring it before any
 * GoldenHome matters: locals end in reverse order, so the home is removed while the scratch folder
 * still stands. Retries, claims and giving up are driven through create_home_dir with a chosen
 * name source, since random names would practically never collide. The rest goes through
 * GoldenHome::create() and the free functions beside it.
 */
#include "tests/golden_yop/golden_home.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "runner/golden/internal/home_dir.hpp"
#include "runner/platform/file_contents.hpp"
#include "tests/golden_yop/golden_test_support.hpp"
#include "tests/golden_yop/tool_run.hpp"

namespace {

using golden::GoldenHome;
using golden_test::ScratchTempDir;
using runner::test_support::capture_failure;
using runner::test_support::Raised;
using runner::test_support::ScopedEnvironment;
using ::testing::ElementsAre;

// Put together here from PROJECT_FOLDER instead of calling golden::default_tool_path(), so a wrong
// default path shows up as a difference.
const std::string project_tool = std::string(PROJECT_FOLDER) + "/target/debug/yop";

// An unreadable file yields a marker text, so the comparison in the calling test fails and shows
// why instead of stopping at a missing value.
std::string file_text(const std::filesystem::path& path) {
    auto bytes = runner::platform::read_file(path);
    if (!bytes) return "<unreadable>";
    return std::string(bytes.value().begin(), bytes.value().end());
}

// Paths relative to `root`, at every depth. Directory iteration has no fixed order, so they are
// sorted to compare as a plain list; ".zivare" sorts before ".zivare/settings.json".
std::vector<std::string> tree_of(const std::filesystem::path& root) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        entries.push_back(std::filesystem::relative(entry.path(), root).string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(GoldenHome, IsAFreshTmpDirectoryInTheTemporaryDirectoryHoldingOnlyTheSettingsFile) {
    ScratchTempDir temp;
    GoldenHome home = GoldenHome::create();

    EXPECT_TRUE(home.path().is_absolute());
    EXPECT_EQ(home.path().parent_path(), temp.path());
    // regex_match must cover the whole name: ".tmp" and six letters or digits, with nothing before
    // or after.
    EXPECT_TRUE(std::regex_match(home.path().filename().string(), std::regex(R"(\.tmp[A-Za-z0-9]{6})"))) << home.path();
    EXPECT_THAT(tree_of(home.path()), ElementsAre(".zivare", ".zivare/settings.json"));
    // Spelled out rather than built with settings_text(), so that a change to that function cannot
    // alter both sides at once.
    EXPECT_EQ(file_text(home.path() / ".zivare/settings.json"),
              R"({"env":{"YOP":")" + project_tool + R"(","LIVE":")" + project_tool + R"( live"},"hooks":{}})");
}

TEST(GoldenHome, SettingsTextEmbedsTheToolTextUnescapedWithoutSpacesOrNewline) {
    std::string text = golden::settings_text("/w/target/debug/yop.exe");
    EXPECT_EQ(text, R"({"env":{"YOP":"/w/target/debug/yop.exe","LIVE":"/w/target/debug/yop.exe live"},"hooks":{}})");
    // 15 characters up to the first path, 23 for the path, 10 between, 23 for the path again and
    // 19 for the end make 90, so a trailing newline would give 91.
    EXPECT_EQ(text.size(), 90u);
}

TEST(GoldenHome, SettingsAlwaysNameTheDefaultToolEvenWhenTheToolPathIsOverridden) {
    ScratchTempDir temp;
    ScopedEnvironment override("YOP_BINARY", "/elsewhere/yop");
    GoldenHome home = GoldenHome::create();
    EXPECT_EQ(file_text(home.path() / ".zivare/settings.json"), golden::settings_text(project_tool));
}

TEST(GoldenHome, IsRemovedWithEverythingInItWhenItsOwnerEnds) {
    ScratchTempDir temp;
    // Copied out of the home, because the path is still needed after the inner block has destroyed
    // it.
    std::filesystem::path path;
    {
        GoldenHome home = GoldenHome::create();
        path = home.path();
        // Nested content added after creation shows that removal is recursive and not limited to
        // the files create() wrote.
        std::filesystem::create_directories(path / ".vek/yopery/testid");
        ASSERT_TRUE(runner::platform::write_file(path / ".vek/yopery/testid/ready", "x"));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(temp.entries().empty());
}

TEST(GoldenHome, RemovalErrorsAreIgnored) {
    ScratchTempDir temp;
    {
        GoldenHome home = GoldenHome::create();
        // Someone else removed it first: the owner's removal fails quietly.
        std::filesystem::remove_all(home.path());
    }
    EXPECT_TRUE(temp.entries().empty());
}

TEST(GoldenHome, OnlyTheLastOwnerAfterAMoveRemovesIt) {
    ScratchTempDir temp;
    std::optional<GoldenHome> first(GoldenHome::create());
    std::filesystem::path path = first->path();
    GoldenHome second = std::move(*first);
    // Destroys the moved-from object at a chosen moment; it must no longer own the folder, or
    // `second` would be left with a path to nothing.
    first.reset();
    EXPECT_TRUE(std::filesystem::exists(path / ".zivare/settings.json"));
    EXPECT_EQ(second.path(), path);

    GoldenHome third = GoldenHome::create();
    std::filesystem::path replaced = third.path();
    // Move assignment has two duties: remove the folder `third` held so far, and take over the one
    // from `second` without touching it.
    third = std::move(second);
    EXPECT_FALSE(std::filesystem::exists(replaced)) << "the home a move replaces is removed";
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(GoldenHome, HomesCreatedAtTheSameTimeAreDistinct) {
    ScratchTempDir temp;
    constexpr int count = 8;
    // Sized before the threads start, so each thread fills its own slot and the vector never
    // reallocates under them.
    std::vector<std::optional<GoldenHome>> homes(count);
    {
        // The jthreads join when this block ends, so every slot is filled before the loop below
        // reads it.
        std::vector<std::jthread> threads;
        for (int i = 0; i < count; ++i) threads.emplace_back([&homes, i] { homes[i].emplace(GoldenHome::create()); });
    }
    std::set<std::filesystem::path> paths;
    for (const auto& home : homes) {
        paths.insert(home->path());
        EXPECT_THAT(tree_of(home->path()), ElementsAre(".zivare", ".zivare/settings.json"));
    }
    EXPECT_EQ(paths.size(), static_cast<std::size_t>(count));
}

TEST(GoldenHome, AMissingTemporaryDirectoryFailsTheFirstStepWithoutRetrying) {
    ScratchTempDir temp;
    std::filesystem::path missing = temp.path() / "missing";
    int attempts = 0;
    // Counts the names drawn; a missing parent must end the search after one, as no other name
    // could succeed.
    auto created = runner::golden::internal::create_home_dir(missing, [&] {
        ++attempts;
        return runner::golden::internal::random_home_name();
    });
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().kind, runner::platform::IoErrorKind::NotFound);
    EXPECT_EQ(attempts, 1);

    ScopedEnvironment tmpdir("TMPDIR", missing.string());
    Raised raised = capture_failure([] { (void)GoldenHome::create(); });
    ASSERT_TRUE(raised.failure);
    EXPECT_EQ(raised.failure->message,
              "a success value was required, but the result holds an error: IoError { kind: NotFound, code: 2, "
              "message: \"No such file or directory\" }");
    // Looks the snippet up in the source text, so "Home::try_create()" must stay on exactly one
    // line of golden_home.cpp.
    golden_test::expect_raised_at(*raised.failure, "tests/golden_yop/golden_home.cpp", "Home::try_create()",
                                  "RUNNER_REQUIRE_OK");
    EXPECT_TRUE(temp.entries().empty());
}

TEST(GoldenHome, ATakenNameIsDrawnAgain) {
    ScratchTempDir temp;
    std::filesystem::create_directory(temp.path() / ".tmpTAKEN1");
    std::vector<std::string> names = {".tmpTAKEN1", ".tmpTAKEN1", ".tmpfresh2"};
    std::size_t next = 0;
    // Draws 0 and 1 hit the existing folder and draw 2 succeeds. at() throws on a fourth draw
    // instead of reading past the list.
    auto created = runner::golden::internal::create_home_dir(temp.path(), [&] { return names.at(next++); });
    ASSERT_TRUE(created);
    EXPECT_EQ(created.value(), temp.path() / ".tmpfresh2");
    EXPECT_TRUE(std::filesystem::is_directory(created.value()));
}

// Whoever undoes a home learns of its path before the folder exists, so that
// no moment has a folder nobody would remove; a taken name's claim is dropped
// before the next name is tried.
TEST(GoldenHome, EachNameIsClaimedBeforeItsFolderIsMade) {
    ScratchTempDir temp;
    std::filesystem::create_directory(temp.path() / ".tmpTAKEN1");
    std::vector<std::string> names = {".tmpTAKEN1", ".tmpfresh2"};
    std::size_t next = 0;
    std::vector<std::string> claims;
    auto created = runner::golden::internal::create_home_dir(
        temp.path(), [&] { return names.at(next++); },
        [&](const std::filesystem::path& path) {
            // An empty path is the signal that the previous claim no longer holds.
            if (path.empty()) {
                claims.push_back("dropped");
                return;
            }
            // The taken folder exists from the start, so only the fresh name is probed; claiming
            // it after creation would record ".tmpfresh2 (exists)" and fail the comparison.
            claims.push_back(path.filename().string() +
                             (path.filename() != ".tmpTAKEN1" && std::filesystem::exists(path) ? " (exists)" : ""));
        });
    ASSERT_TRUE(created);
    EXPECT_EQ(created.value(), temp.path() / ".tmpfresh2");
    EXPECT_EQ(claims, (std::vector<std::string>{".tmpTAKEN1", "dropped", ".tmpfresh2"}));
}

TEST(GoldenHome, GivesUpAfter65536TakenNamesWithTheTooManyFilesError) {
    ScratchTempDir temp;
    std::filesystem::create_directory(temp.path() / ".tmpTAKEN1");
    int attempts = 0;
    auto created = runner::golden::internal::create_home_dir(temp.path(), [&] {
        ++attempts;
        return std::string(".tmpTAKEN1");
    });
    ASSERT_FALSE(created);
    EXPECT_EQ(attempts, 65536);
    EXPECT_EQ(created.error().kind, runner::platform::IoErrorKind::AlreadyExists);
    EXPECT_EQ(created.error().message, "too many temporary files exist");
    EXPECT_EQ(created.error().path, temp.path().string());
    // Unlike the NotFound error above, this one prints a path and no code.
    EXPECT_EQ(debug_form(created.error()),
              "IoError { kind: AlreadyExists, message: \"too many temporary files exist\", "
              "path: \"" +
                  temp.path().string() + "\" }");
}

TEST(GoldenHome, NameCharactersCoverAllSixtyTwoInEveryPosition) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<std::set<char>> seen(6);
    std::set<std::string> names;
    for (int i = 0; i < 6000; ++i) {
        std::string name = runner::golden::internal::random_home_name();
        // Checked with ASSERT before indexing: positions 4 to 9 below are valid only for a
        // ten-character name.
        ASSERT_EQ(name.size(), 10u);
        ASSERT_EQ(name.substr(0, 4), ".tmp");
        for (std::size_t p = 0; p < 6; ++p) {
            ASSERT_NE(alphabet.find(name[4 + p]), std::string::npos) << name;
            seen[p].insert(name[4 + p]);
        }
        names.insert(name);
    }
    // With even draws, a given character misses a given position 6000 times with chance
    // (61/62)^6000, so a gap in any set means a biased or truncated alphabet, not bad luck.
    for (std::size_t p = 0; p < 6; ++p) EXPECT_EQ(seen[p].size(), alphabet.size()) << "position " << p;
    // 62^6 names: 6000 draws repeat one only by a fault in the drawing.
    EXPECT_GT(names.size(), 5990u);
}

TEST(GoldenHome, PathExistsForFilesAndDirectoriesOnly) {
    ScratchTempDir temp;
    ASSERT_TRUE(runner::platform::write_file(temp.path() / "file", ""));
    EXPECT_TRUE(golden::path_exists(temp.path() / "file"));
    EXPECT_TRUE(golden::path_exists(temp.path()));
    EXPECT_FALSE(golden::path_exists(temp.path() / "nothing"));
    // A path that leads through a plain file is answered with false, not an exception.
    EXPECT_FALSE(golden::path_exists(temp.path() / "file" / "below"));
}

}  // namespace
