// The golden component's files: checks against a golden folder, and
// recording into it with GOLDEN_UPDATE=1.

#include "runner/golden/golden_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "runner/platform/file_contents.hpp"
#include "tests/runner/support/captured_failure.hpp"
#include "tests/runner/support/scoped_environment.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using runner::golden::GoldenFolder;
using runner::golden::record_golden_file;
using runner::golden::ToolRun;
using runner::test_support::capture_failure;
using runner::test_support::entry_names;
using runner::test_support::Raised;
using runner::test_support::ScopedEnvironment;
using runner::test_support::TemporaryDirectory;

runner::Bytes bytes_of(std::string_view text) { return runner::Bytes(text.begin(), text.end()); }

// An unreadable file gives a marker instead of ending the test, so the comparison that follows
// fails and shows why.
std::string text_of(const fs::path& file) {
    auto bytes = runner::platform::read_file(file);
    if (!bytes) return "<unreadable>";
    return std::string(bytes.value().begin(), bytes.value().end());
}

// ASSERT_TRUE returns from this helper alone: after a failed write the calling test is marked as
// failed but goes on.
void write(const fs::path& file, std::string_view text) { ASSERT_TRUE(runner::platform::write_file(file, text)); }

ToolRun run_with_stderr(std::string_view text) {
    return ToolRun{.code = 0, .signal = {}, .stdout_bytes = {}, .stderr_bytes = bytes_of(text)};
}

// The failure message a check raises, or "<passed>".
std::string failure_of(const std::function<void()>& check) {
    // Runs the check and turns its outcome into one string, so that a single comparison covers
    // both whether it failed and with what text.
    Raised raised = capture_failure(check);
    return raised.failure ? raised.failure->message : "<passed>";
}

// Gives each test an empty folder of its own with recording switched off. folder_ is built from
// the path of directory_, so it must stay declared after it.
class GoldenFolderTest : public ::testing::Test {
protected:
    TemporaryDirectory directory_;
    // Keeps a GOLDEN_UPDATE set around the tests from turning comparisons into recordings. Tests
    // that want to record set it again in a narrower scope.
    ScopedEnvironment update_{"GOLDEN_UPDATE", std::nullopt};
    GoldenFolder folder_{directory_.path()};
};

TEST_F(GoldenFolderTest, ATextMismatchIsTheDiffAloneWithLineEndsShown) {
    write(folder_.file("sorted", ".stdout"), "apple\nbanana\ncherry\n");
    const ToolRun run{
        .code = 0, .signal = std::nullopt, .stdout_bytes = bytes_of("apple\ncherry\r\n"), .stderr_bytes = {}};
    const std::string golden = folder_.file("sorted", ".stdout").string();
    // The hunk covers three golden lines and two actual ones. The two cherry lines differ in
    // nothing but their ends, so these are spelled out, while banana, which is simply gone, is
    // shown without its own.
    EXPECT_EQ(failure_of([&] { folder_.check_stdout(run, "sorted"); }),
              "differs from golden file " + golden +
                  "\n--- expected\n+++ actual\n@@ -1,3 +1,2 @@\n apple\n-banana\n-cherry\\n\n+cherry\\r\\n");
}

TEST_F(GoldenFolderTest, ATextMismatchMeetsPlaceholdersAndShowsOnlyTheLinesThatDisagree) {
    // Three placeholders: [..] stands for part of a line, ... for whole lines, and [re] makes the
    // rest of its line a regular expression.
    write(folder_.file("log", ".stdout"), "started at [..]\n...\n[re] took [0-9]+ms\ndone\n");
    const ToolRun matching{.code = 0,
                           .signal = {},
                           .stdout_bytes = bytes_of("started at 10:02\na\nb\ntook 15ms\ndone\n"),
                           .stderr_bytes = {}};
    // Here [..] meets "10:02", ... meets the lines a and b, and the expression meets "took 15ms".
    EXPECT_EQ(failure_of([&] { folder_.check_stdout(matching, "log"); }), "<passed>");
    const ToolRun failing{
        .code = 0, .signal = {}, .stdout_bytes = bytes_of("started at 10:02\ntook 15ms\nfailed\n"), .stderr_bytes = {}};
    // Lines that agree appear with their actual text, not with the placeholder. The ... meets no
    // line in this output, so the four golden lines count as three in the hunk.
    EXPECT_EQ(failure_of([&] { folder_.check_stdout(failing, "log"); }),
              "differs from golden file " + folder_.file("log", ".stdout").string() +
                  "\n--- expected\n+++ actual\n@@ -1,3 +1,3 @@\n started at 10:02\n took 15ms\n-done\n+failed");
}

TEST_F(GoldenFolderTest, AFolderWithAHomeReadsAndRecordsItAsThePlaceholder) {
    write(folder_.file("init", ".stdout"), "created [HOME]/.git\n");
    const ToolRun run{.code = 0, .signal = {}, .stdout_bytes = bytes_of("created /h/x/.git\n"), .stderr_bytes = {}};
    // with_home leaves folder_ itself without a home, which the next check relies on.
    EXPECT_EQ(failure_of([&] { folder_.with_home("/h/x").check_stdout(run, "init"); }), "<passed>");
    EXPECT_NE(failure_of([&] { folder_.check_stdout(run, "init"); }), "<passed>") << "without a home, no [HOME]";
    EXPECT_NE(failure_of([&] { folder_.with_home("/h").check_stdout(run, "init"); }), "<passed>")
        << "a home that is only the start of the path is not it";
    // Hides the fixture's setting until the end of the test, so the check below records instead of
    // comparing.
    ScopedEnvironment update("GOLDEN_UPDATE", "1");
    EXPECT_EQ(failure_of([&] { folder_.with_home("/h/x").check_stderr(run_with_stderr("in /h/x\n"), "init"); }),
              "<passed>");
    EXPECT_EQ(text_of(folder_.file("init", ".stderr")), "in [HOME]\n") << "a new golden file names no home";
}

TEST_F(GoldenFolderTest, ABinaryMismatchGivesTheFirstDifferingOffset) {
    struct Row {
        std::string golden;
        std::string actual;
        std::string detail;
    };
    // One side that is not UTF-8 is enough for a comparison by bytes: in the third row that is the
    // actual output, in the fourth the golden file. In the second row the golden file ends after
    // two bytes, so offset 2 is the first difference and is shown as "end". The first row needs
    // explicit lengths because its strings start with a NUL byte.
    const Row rows[] = {
        {std::string("\x00\x01\x02", 3), std::string("\x00\x01\xff", 3), "2 (actual: 0xff, golden file: 0x02)"},
        {"\xff\xfe", "\xff\xfe\x10", "2 (actual: 0x10, golden file: end)"},
        {"text\n", "\x80text\n", "0 (actual: 0x80, golden file: 0x74)"},
        {"\xc3", "", "0 (actual: end, golden file: 0xc3)"},
    };
    for (const Row& row : rows) {
        write(folder_.file("data", ".bin"), row.golden);
        // check_bytes takes the whole file name, unlike the checks for a run, which add the suffix
        // themselves.
        std::string message = failure_of([&] { folder_.check_bytes(bytes_of(row.actual), "data.bin"); });
        EXPECT_EQ(message, "differs from golden file " + folder_.file("data", ".bin").string() +
                               "\nbinary contents differ first at byte offset " + row.detail);
    }
}

TEST_F(GoldenFolderTest, EqualBytesPassAndAMissingFileIsNamed) {
    write(folder_.file("k", ".stderr"), "warning\r\n");
    const ToolRun run{.code = 1, .signal = std::nullopt, .stdout_bytes = {}, .stderr_bytes = bytes_of("warning\r\n")};
    EXPECT_EQ(failure_of([&] { folder_.check_stderr(run, "k"); }), "<passed>");
    // No k.stdout was written. The run's output is empty too, but a missing file does not count as
    // an empty one.
    EXPECT_EQ(failure_of([&] { folder_.check_stdout(run, "k"); }),
              "Failed to read " + folder_.file("k", ".stdout").string() + ": No such file or directory (os error 2)");
}

TEST_F(GoldenFolderTest, ExitCodesCompareAsNumbersAndASignalCountsAsMinusOne) {
    // The white space around the number, a carriage return included, must not matter.
    write(folder_.file("k", ".exitcode"), " 2\r\n");
    EXPECT_EQ(failure_of([&] {
                  folder_.check_exit_code({.code = 2, .signal = {}, .stdout_bytes = {}, .stderr_bytes = {}}, "k");
              }),
              "<passed>");
    EXPECT_EQ(failure_of([&] {
                  // A run ended by a signal has no exit code. It is compared as -1, so it differs
                  // from the recorded 2.
                  folder_.check_exit_code({.code = {}, .signal = 9, .stdout_bytes = {}, .stderr_bytes = {}}, "k");
              }),
              "assertion `left == right` failed: exit code mismatch for k\n  left: -1\n right: 2");
    // White space is ignored around the number but not within it. The run's code is 2, yet the
    // check must fail on the file's content and not settle for the first digit.
    write(folder_.file("bad", ".exitcode"), "2 3");
    EXPECT_EQ(failure_of([&] {
                  folder_.check_exit_code({.code = 2, .signal = {}, .stdout_bytes = {}, .stderr_bytes = {}}, "bad");
              }),
              "a success value was required, but the result holds an error: ExitCodeParseError { kind: InvalidDigit }");
}

TEST_F(GoldenFolderTest, ChecksRecordInsteadOfComparingUnderGoldenUpdate) {
    write(folder_.file("k", ".exitcode"), " 3 \n");
    ScopedEnvironment update("GOLDEN_UPDATE", "1");
    // The code equals the recorded number, while the golden file for the output does not exist
    // yet.
    const ToolRun same{.code = 3, .signal = {}, .stdout_bytes = bytes_of("new\n"), .stderr_bytes = {}};
    EXPECT_EQ(failure_of([&] {
                  folder_.check_exit_code(same, "k");
                  folder_.check_stdout(same, "k");
              }),
              "<passed>");
    EXPECT_EQ(text_of(folder_.file("k", ".exitcode")), " 3 \n") << "the same code, written otherwise, stays";
    EXPECT_EQ(text_of(folder_.file("k", ".stdout")), "new\n") << "a missing file is created";
    const ToolRun changed{.code = -4, .signal = {}, .stdout_bytes = {}, .stderr_bytes = {}};
    EXPECT_EQ(failure_of([&] { folder_.check_exit_code(changed, "k"); }), "<passed>");
    // -4 differs from the recorded 3, so the file is written anew as the bare number and a line
    // end, without the old spaces.
    EXPECT_EQ(text_of(folder_.file("k", ".exitcode")), "-4\n");
    // The exact list also shows that recording leaves no temporary file behind and makes no file
    // for a stream that was not checked.
    EXPECT_EQ(entry_names(directory_.path()), (std::vector<std::string>{"k.exitcode", "k.stdout"}));
}

TEST(RecordGoldenFile, LeavesAFileThatHoldsTheContentUntouched) {
    TemporaryDirectory directory;
    const fs::path file = directory.path() / "same.stdout";
    write(file, "content\n");
    // An old time makes a rewrite visible even when the content stays the same.
    const auto old_time = fs::last_write_time(file) - std::chrono::hours(1000);
    fs::last_write_time(file, old_time);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    EXPECT_EQ(failure_of([&] { record_golden_file(file, "content\n"); }), "<passed>");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // A file replaced by a new one would normally have another inode, and one written in place a
    // newer time. Both are compared, so either way of rewriting shows.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(fs::last_write_time(file), old_time);
    EXPECT_EQ(entry_names(directory.path()), std::vector<std::string>{"same.stdout"});
}

// Recording a differing file goes through platform::save_whole_file, whose
// tests show how a file and a symbolic link are replaced.
TEST(RecordGoldenFile, LeavesASymbolicLinkWhoseFileHoldsTheContent) {
    TemporaryDirectory directory;
    fs::create_directory(directory.path() / "golden");
    // The target lies outside the folder with the link, so the listing at the end shows just what
    // happened beside the link.
    const fs::path target = directory.path() / "shared.stdout";
    write(target, "shared\n");
    const fs::path link = directory.path() / "golden/k.stdout";
    fs::create_symlink(target, link);

    EXPECT_EQ(failure_of([&] { record_golden_file(link, "shared\n"); }), "<passed>");
    // Replacing the link by a regular file with the same content would pass a comparison of text,
    // so the link itself is checked.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(entry_names(directory.path() / "golden"), std::vector<std::string>{"k.stdout"});
}

// Takes away the right to write into folders: a mode without write bits, and
// for root, whom modes do not stop, another user for as long as it lives.
class WithoutWriteRights {
public:
    explicit WithoutWriteRights(const fs::path& folder) : folder_(folder) {
        // The mode is set before the user changes, because the other user does not own the folder
        // and could not set it. Reading and entering stay allowed for everyone, so the file inside
        // can still be reached.
        fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        // dropped_ is true only if the change succeeded, so the destructor goes back to root just
        // when root was left.
        if (::geteuid() == 0) dropped_ = ::seteuid(65534) == 0;
    }
    ~WithoutWriteRights() {
        // Back to root first: changing the mode takes the folder's owner or root. The owner's
        // rights are then added again, so that the folder's content can be removed.
        if (dropped_) (void)::seteuid(0);
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    }
    // A copy would give the rights back when it is destroyed, while the other object still counts
    // on their absence.
    WithoutWriteRights(const WithoutWriteRights&) = delete;
    WithoutWriteRights& operator=(const WithoutWriteRights&) = delete;

private:
    fs::path folder_;
    bool dropped_ = false;
};

TEST(RecordGoldenFile, AMissingOrReadOnlyFolderFailsTheCaseNamingTheFileAndTheError) {
    TemporaryDirectory directory;
    // Readable by the other user too, so that only writing fails.
    fs::permissions(directory.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    // The parent folder does not exist, and recording must report that instead of creating it.
    const fs::path missing = directory.path() / "missing/k.stdout";
    EXPECT_EQ(failure_of([&] { record_golden_file(missing, "x\n"); }),
              "cannot rewrite golden file " + missing.string() + ": No such file or directory (os error 2)");

    const fs::path folder = directory.path() / "read-only";
    fs::create_directory(folder);
    const fs::path file = folder / "k.stdout";
    write(file, "old\n");
    // The old content must be readable for the other user, or the failure could come from reading
    // the file and not from writing it.
    fs::permissions(file, fs::perms::others_read, fs::perm_options::add);
    std::string message;
    {
        // The rights return at the end of this block, before the file is read again and the
        // temporary directory is cleared. The message is declared outside to outlast it.
        WithoutWriteRights read_only(folder);
        message = failure_of([&] { record_golden_file(file, "new\n"); });
    }
    EXPECT_EQ(message, "cannot rewrite golden file " + file.string() + ": Permission denied (os error 13)");
    // A failed recording must leave the old content whole and, as the listing below shows, no
    // partly written file beside it.
    EXPECT_EQ(text_of(file), "old\n");
    EXPECT_EQ(entry_names(folder), std::vector<std::string>{"k.stdout"});
}

}  // namespace
