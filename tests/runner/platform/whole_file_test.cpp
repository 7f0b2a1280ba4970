// The one writer of whole files (the JUnit file, recorded golden files): what
// it leaves at the file's place and beside it, on every platform.

#include "runner/platform/whole_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/runner/support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using runner::platform::IoErrorKind;
using runner::platform::save_whole_file;
using runner::test_support::entry_names;
using runner::test_support::TemporaryDirectory;

TEST(SaveWholeFile, LeavesExactlyTheBytesAndNothingBeside) {
    struct Row {
        const char* why;
        std::optional<std::string> before;
        std::string bytes;
    };
    const Row rows[] = {
        {"a new file", std::nullopt, "<?xml?>\n"},
        {"an empty file replaces content", "old content\n", ""},
        {"a shorter file leaves no tail of the longer one", "a much longer old content\n", "short\n"},
        {"bytes are not text: no line ends are converted, a NUL is kept", "old", std::string("\r\n\0\xff\n", 5)},
        {"more than one write of the system takes", std::nullopt, std::string(3 * 1024 * 1024 + 7, 'x')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        TemporaryDirectory folder;
        if (row.before) folder.write_file("test.xml", *row.before);
        ASSERT_TRUE(save_whole_file(folder.path() / "test.xml", row.bytes));
        EXPECT_EQ(folder.read_file("test.xml"), row.bytes);
        EXPECT_EQ(entry_names(folder.path()), std::vector<std::string>{"test.xml"});
    }
}

// A second name for the old file keeps the old content: the new content is a
// file of its own moved into the place, not written into the old one, which a
// reader may have open.
TEST(SaveWholeFile, PutsANewFileInThePlaceInsteadOfRewritingTheOldOne) {
    TemporaryDirectory folder;
    const fs::path file = folder.write_file("k.stdout", "old\n");
    fs::create_hard_link(file, folder.path() / "old_name");
    ASSERT_TRUE(save_whole_file(file, "new\n"));
    EXPECT_EQ(folder.read_file("k.stdout"), "new\n");
    EXPECT_EQ(folder.read_file("old_name"), "old\n");
    EXPECT_EQ(entry_names(folder.path()), (std::vector<std::string>{"k.stdout", "old_name"}));
}

TEST(SaveWholeFile, AMissingFolderIsAnErrorThatLeavesNothing) {
    TemporaryDirectory folder;
    auto saved = save_whole_file(folder.path() / "missing" / "test.xml", "bytes");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, IoErrorKind::NotFound);
    EXPECT_TRUE(entry_names(folder.path()).empty());
}

// What a killed writer left beside the file is another's, and stays.
TEST(SaveWholeFile, LeavesTheHiddenFilesOfOtherWritersAlone) {
    TemporaryDirectory folder;
    folder.write_file(".test.xml.tmpABC123", "another writer's");
    folder.write_file(".test.xml.partial", "an older writer's");
    ASSERT_TRUE(save_whole_file(folder.path() / "test.xml", "mine"));
    EXPECT_EQ(folder.read_file("test.xml"), "mine");
    EXPECT_EQ(folder.read_file(".test.xml.tmpABC123"), "another writer's");
    EXPECT_EQ(folder.read_file(".test.xml.partial"), "an older writer's");
    EXPECT_EQ(entry_names(folder.path()).size(), 3u);
}

}  // namespace
