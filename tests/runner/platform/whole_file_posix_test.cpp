// The whole-file writer where POSIX means make the cases: symbolic links, and
// a write stopped half way by the file size limit.

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runner/platform/whole_file.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using runner::platform::save_whole_file;
using runner::test_support::entry_names;
using runner::test_support::TemporaryDirectory;

TEST(SaveWholeFile, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
    TemporaryDirectory directory;
    const fs::path target = directory.write_file("shared.stdout", "shared\n");
    fs::create_directory(directory.path() / "golden");
    const fs::path link = directory.path() / "golden/k.stdout";
    fs::create_symlink(target, link);

    ASSERT_TRUE(save_whole_file(link, "own\n"));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(directory.read_file("golden/k.stdout"), "own\n");
    EXPECT_EQ(directory.read_file("shared.stdout"), "shared\n");
    EXPECT_EQ(entry_names(directory.path() / "golden"), std::vector<std::string>{"k.stdout"});
}

// A write that fails half way, as on a full disk (here the file size limit
// stops it), leaves the file as it was and no temporary file.
TEST(SaveWholeFile, AFailedWriteLeavesTheFileAndNoTemporaryFile) {
    TemporaryDirectory directory;
    const fs::path file = directory.write_file("k.stdout", "old\n");
    runner::platform::IoStatus saved;
    {
        struct rlimit before {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before;
        small.rlim_cur = 4;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        saved = save_whole_file(file, "longer than four bytes\n");
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, old_handler);
    }
    ASSERT_FALSE(saved);
    EXPECT_EQ(display_text(saved.error()), "File too large (os error 27)");
    EXPECT_EQ(directory.read_file("k.stdout"), "old\n");
    EXPECT_EQ(entry_names(directory.path()), std::vector<std::string>{"k.stdout"});
}

}  // namespace
