#include "runner/platform/directory_tree.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/runner/support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using runner::platform::remove_tree;
using runner::test_support::TemporaryDirectory;

void write(const fs::path& path, const char* text) { std::ofstream(path) << text; }

// A tree as a tool may leave it, and what must happen to it.
struct TreeRow {
    const char* name;
    void (*make)(const fs::path& tree, const fs::path& outside);
};

class RemoveTree : public ::testing::TestWithParam<TreeRow> {};

TEST_P(RemoveTree, RemovesTheTreeAndNothingOutsideIt) {
    TemporaryDirectory temp;
    const fs::path tree = temp.path() / "tree";
    const fs::path outside = temp.path() / "outside";
    fs::create_directories(outside / "inner");
    write(outside / "file", "outside");
    write(outside / "inner" / "file", "outside");
    ::chmod(outside.c_str(), 0750);
    GetParam().make(tree, outside);

    remove_tree(tree);

    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside / "file"));
    EXPECT_TRUE(fs::exists(outside / "inner" / "file"));
    struct stat status {};
    ASSERT_EQ(::stat(outside.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0750u) << "permissions changed outside the tree";
}

INSTANTIATE_TEST_SUITE_P(
    Trees, RemoveTree,
    ::testing::Values(
        TreeRow{"empty_directory", [](const fs::path& tree, const fs::path&) { fs::create_directory(tree); }},
        TreeRow{"plain_file", [](const fs::path& tree, const fs::path&) { write(tree, "x"); }},
        TreeRow{"nested_files",
                [](const fs::path& tree, const fs::path&) {
                    fs::create_directories(tree / "a" / "b" / "c");
                    write(tree / "a" / "b" / "c" / "file", "x");
                    write(tree / "a" / "file", "x");
                }},
        // Directories their owner may not write to, search or read.
        TreeRow{"read_only_directories",
                [](const fs::path& tree, const fs::path&) {
                    fs::create_directories(tree / "locked" / "deeper" / "deepest");
                    write(tree / "locked" / "deeper" / "deepest" / "file", "x");
                    ::chmod((tree / "locked" / "deeper" / "deepest").c_str(), 0);
                    ::chmod((tree / "locked" / "deeper").c_str(), 0100);
                    ::chmod((tree / "locked").c_str(), 0500);
                    ::chmod(tree.c_str(), 0500);
                }},
        // Links out of the tree are removed, not followed.
        TreeRow{"links_out_of_the_tree",
                [](const fs::path& tree, const fs::path& outside) {
                    fs::create_directories(tree / "sub");
                    fs::create_directory_symlink(outside, tree / "to_outside");
                    fs::create_directory_symlink(outside / "inner", tree / "sub" / "to_inner");
                    fs::create_symlink(outside / "file", tree / "sub" / "to_file");
                    ::chmod((tree / "sub").c_str(), 0500);
                }},
        TreeRow{"the_tree_itself_a_link",
                [](const fs::path& tree, const fs::path& outside) { fs::create_directory_symlink(outside, tree); }},
        // A tree deeper than a small stack would allow with one call per level.
        TreeRow{"deep_tree",
                [](const fs::path& tree, const fs::path&) {
                    fs::path level = tree;
                    for (int depth = 0; depth < 200; ++depth) level /= "d";
                    fs::create_directories(level);
                    write(level / "file", "x");
                }}),
    [](const auto& row) { return std::string(row.param.name); });

// Removes `tree` in a child process that may hold no more than
// `descriptor_limit` open descriptors; its exit status.
int remove_tree_in_child(const fs::path& tree, rlim_t descriptor_limit) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{descriptor_limit, descriptor_limit};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(2);
        remove_tree(tree);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A tree deeper than the process may hold descriptors, with a directory near
// its bottom that its owner may not search or write, and a link out of it.
TEST(RemoveTree, ATreeDeeperThanTheDescriptorLimit) {
    TemporaryDirectory temp;
    const fs::path tree = temp.path() / "tree";
    const fs::path outside = temp.path() / "outside";
    fs::create_directories(outside);
    write(outside / "file", "outside");
    // Made a level at a time through descriptors: the whole path is longer
    // than the system takes in one call.
    fs::create_directory(tree);
    int level = ::open(tree.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int locked = -1;
    for (int depth = 1; depth <= 1100 && level >= 0; ++depth) {
        ASSERT_EQ(::mkdirat(level, "d", 0700), 0) << depth;
        const int deeper = ::openat(level, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (depth == 1050) {
            locked = deeper;
            ::close(::openat(locked, "beside", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        }
        if (level != locked) ::close(level);
        level = deeper;
    }
    ASSERT_GE(level, 0);
    ::close(::openat(level, "file", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_EQ(::symlinkat(outside.c_str(), level, "to_outside"), 0);
    ::close(level);
    ASSERT_GE(locked, 0);
    ::fchmod(locked, 0400);
    ::close(locked);

    EXPECT_EQ(remove_tree_in_child(tree, 1024), 0);

    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside / "file"));
    // What a failed removal left goes here, where descriptors abound.
    remove_tree(tree);
}

TEST(RemoveTree, AMissingPathIsNoError) {
    TemporaryDirectory temp;
    remove_tree(temp.path() / "missing");
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

}  // namespace
