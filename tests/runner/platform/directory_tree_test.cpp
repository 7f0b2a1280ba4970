#include "runner/platform/directory_tree.hpp"

#include <sys/stat.h>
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

TEST(RemoveTree, AMissingPathIsNoError) {
    TemporaryDirectory temp;
    remove_tree(temp.path() / "missing");
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

}  // namespace
