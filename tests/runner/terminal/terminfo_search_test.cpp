/*
 * Checks the steps that lead from the environment to a parsed description. `terminfo_directories`
 * turns the configured locations into an ordered list, `find_terminfo_file` looks a terminal name
 * up in such a list, and `read_terminfo_file` loads and parses the path it is given. The file
 * tests build their trees in a temporary directory, so they do not depend on descriptions
 * installed on the machine. The home directory lookup is checked against the password database of
 * the user running the test.
 */
#include "runner/terminal/terminfo_search.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "compiled_description.hpp"
#include "runner/platform/user_home.hpp"
#include "tests/runner/support/scoped_environment.hpp"

namespace runner::terminal {
namespace {

using testing::TemporaryDirectory;
using Directories = std::vector<std::string>;

TEST(TerminfoDirectories, FollowTheSearchOrder) {
    const Directories fixed = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/boot/system/data/terminfo"};
    // Takes its list by value and appends the fixed directories, so each case spells out only what
    // comes before them.
    auto with_fixed = [&](Directories first) {
        first.insert(first.end(), fixed.begin(), fixed.end());
        return first;
    };
    struct Case {
        const char* why;
        // The cases fill this by position: TERMINFO, TERMINFO_DIRS, then the home directory. Empty
        // braces leave a location unset.
        TerminfoLocations locations;
        Directories expected;
    };
    const Case cases[] = {
        {"nothing set", {}, fixed},
        {"home only", {{}, {}, "/home/u"}, with_fixed({"/home/u/.terminfo"})},
        {"TERMINFO comes first", {"/t", {}, "/home/u"}, with_fixed({"/t", "/home/u/.terminfo"})},
        {"TERMINFO_DIRS replaces home and fixed directories", {{}, "/a:/b", "/home/u"}, {"/a", "/b"}},
        {"empty entries stand for /usr/share/terminfo",
         {{}, ":/a::/b:", {}},
         {"/usr/share/terminfo", "/a", "/usr/share/terminfo", "/b", "/usr/share/terminfo"}},
        {"an empty TERMINFO_DIRS is one empty entry", {"/t", "", "/home/u"}, {"/t", "/usr/share/terminfo"}},
    };
    for (const Case& c : cases) EXPECT_EQ(terminfo_directories(c.locations), c.expected) << c.why;
}

TEST(FindTerminfoFile, TriesTheFirstCharacterThenItsHexadecimalCodeInEachDirectory) {
    TemporaryDirectory root;
    const std::string first = (root.path() / "first").string();
    const std::string second = (root.path() / "second").string();
    const std::string missing = (root.path() / "missing").string();
    // 78 is the hexadecimal code of "x", the directory form used where names that differ only in
    // case would collide.
    root.write_file("first/78/xhex", "a");
    root.write_file("first/x/xboth", "a");
    root.write_file("first/78/xboth", "a");
    root.write_file("second/x/xboth", "a");
    root.write_file("second/x/xsecond", "a");
    root.write_file("second/c3/\xc3\xa9t", "a");      // hexadecimal form of a byte is not the character's code
    root.write_file("second/e9/\xc3\xa9term", "a");   // é is U+00E9
    // Writing the placeholder creates `first/d/dir` as a directory. The search must pass over it
    // and go on to the regular file in `second`.
    root.write_file("first/d/dir/placeholder", "a");  // a directory named like a terminal is not its file
    root.write_file("second/d/dir", "a");
    root.write_file("second/s/sub/name", "a");
    // The list begins with a directory that does not exist and a path that is a regular file.
    // Neither may end the search, or none of the names below would be found.
    const Directories directories = {missing, (root.path() / "first/78/xhex").string(), first, second};

    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"xhex", first + "/78/xhex"},
        {"xboth", first + "/x/xboth"},  // the character form first, and the earlier directory
        {"xsecond", second + "/x/xsecond"},
        {"\xc3\xa9term", second + "/e9/\xc3\xa9term"},
        {"\xc3\xa9t", std::nullopt},
        {"dir", second + "/d/dir"},
        {"nowhere", std::nullopt},
        {"", std::nullopt},
        {"sub/name", std::nullopt},  // a name never leads into other directories
    };
    for (const Case& c : cases) {
        auto found = find_terminfo_file(c.name, directories);
        // The path is converted to an optional string because the cases hold strings; the explicit
        // type is needed since a string and `nullopt` have no common type for the conditional.
        EXPECT_EQ(found ? std::optional<std::string>(found->string()) : std::nullopt, c.expected) << c.name;
    }
}

TEST(ReadTerminfoFile, ReadsAFileAndNamesThePathInItsErrors) {
    TemporaryDirectory root;
    auto good = root.write_file("x/good", testing::compile(testing::color_terminal_entry(true)));
    auto bad = root.write_file("x/bad", "not a description");
    auto read = read_terminfo_file(good);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read.value().number("colors"), 256);

    auto refused = read_terminfo_file(bad);
    ASSERT_FALSE(refused);
    // The path must appear in the message, since the parser sees only bytes and cannot name the
    // file.
    EXPECT_NE(refused.error().find(bad.string()), std::string::npos) << refused.error();
    EXPECT_FALSE(read_terminfo_file(root.path() / "x/absent"));
}

TEST(ReadTerminfoFile, RefusesFilesFarLargerThanAnyDescription) {
    TemporaryDirectory root;
    std::string huge = testing::compile(testing::color_terminal_entry(false));
    // The bytes start as a valid description and are padded with zeros to 2 MiB. The check of the
    // message below tells a refusal for size from one for content.
    huge.resize(2 * 1024 * 1024, '\0');
    auto refused = read_terminfo_file(root.write_file("x/huge", huge));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("too large"), std::string::npos) << refused.error();
}

TEST(UserHomeDirectory, IsHomeElseThePasswordDatabaseEntry) {
    test_support::ScopedEnvironment environment("HOME", "/some/home");
    EXPECT_EQ(platform::user_home_directory(), "/some/home");

    const passwd* entry = ::getpwuid(::getuid());
    std::optional<std::string> recorded;
    // The directory is copied into a string at once because `getpwuid` returns static storage that
    // a later lookup may overwrite, and `user_home_directory` may make one. A missing entry or an
    // empty directory leaves `recorded` without a value.
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] != '\0') recorded = entry->pw_dir;
    environment.unset("HOME");
    EXPECT_EQ(platform::user_home_directory(), recorded);
    environment.set("HOME", "");
    EXPECT_EQ(platform::user_home_directory(), recorded);
}

}  // namespace
}  // namespace runner::terminal
