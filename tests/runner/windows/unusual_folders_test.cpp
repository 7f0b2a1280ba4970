// The golden suite under wine with its temporary folder (TMP and TEMP) and
// its tool (YOP_BINARY) in folders whose paths hold characters outside any
// ANSI code page, the temporary folder's path also running past 260
// characters (the usual limit of a Windows path) and past 320: every case
// that starts the tool directly passes, and no home is left behind. The
// tool's own path stays within 260 characters: CreateProcessW starts no
// program deeper than that, under wine not even by its short (8.3) path.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/platform/directory_tree.hpp"
#include "runner/platform/path_text.hpp"
#include "runner/platform/temp_dir.hpp"
#include "tests/runner/support/scoped_environment.hpp"
#include "tests/runner/support/suite_process.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace runner::test_support {
namespace {

namespace fs = std::filesystem;

struct FolderRow {
    const char* name;
    // A folder name, UTF-8, repeated until the temporary folder's path has
    // `length` characters, and the tool's as long as it may be.
    const char* component;
    std::size_t length;
};

// The most characters a program's path may have and still be started.
constexpr std::size_t longest_program_path = MAX_PATH - 1;

// `base`, made, and in it folders named `component`, at least one, until the
// path has at least `length` characters.
fs::path deep_folder(const fs::path& base, const std::string& component, std::size_t length) {
    fs::path folder = base;
    if (!platform::create_directory(folder))
        throw std::runtime_error("cannot create " + platform::path_to_utf8(folder));
    do {
        folder /= platform::path_from_utf8(component);
        if (!platform::create_directory(folder))
            throw std::runtime_error("cannot create " + platform::path_to_utf8(folder));
    } while (folder.native().size() < length);
    return folder;
}

// `base`, made, and in it folders named `component`, at least one, as many
// as fit so that a file called `file` in the last one has at most `length` characters.
fs::path folder_within(const fs::path& base, const std::string& component, const fs::path& file, std::size_t length) {
    fs::path folder = deep_folder(base, component, 0);
    const fs::path next = platform::path_from_utf8(component);
    while (folder.native().size() + 1 + next.native().size() + 1 + file.native().size() <= length) {
        folder /= next;
        if (!platform::create_directory(folder))
            throw std::runtime_error("cannot create " + platform::path_to_utf8(folder));
    }
    return folder;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((platform::long_path_form(folder).native() + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(platform::path_to_utf8(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

class UnusualFolders : public ::testing::TestWithParam<FolderRow> {
protected:
    ~UnusualFolders() override { platform::remove_tree(scene_.path()); }
    TemporaryDirectory scene_;
};

TEST_P(UnusualFolders, TheCasesPassAndNoHomeIsLeft) {
    const FolderRow& row = GetParam();
    const fs::path temp = deep_folder(scene_.path() / "temp", row.component, row.length);
    const fs::path tool_name = L"y\u00f6p.exe";
    const fs::path tool =
        folder_within(scene_.path() / "tool", row.component, tool_name, longest_program_path) / tool_name;
    ASSERT_TRUE(::CopyFileW(platform::long_path_form(platform::path_from_utf8(STAND_IN_YOP)).c_str(),
                            platform::long_path_form(tool).c_str(), FALSE))
        << "cannot copy the stand-in to " << platform::path_to_utf8(tool);

    const std::string temp_text = platform::path_to_utf8(temp);
    ChildResult result =
        run_child(GOLDEN_YOP, {"--skip", "golden_deliver", "--skip", "golden_deliver_no_target"},
                  {{"TMP", temp_text}, {"TEMP", temp_text}, {"YOP_BINARY", platform::path_to_utf8(tool)}});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("test result: ok. 7 passed; 0 failed; 0 ignored; 0 measured; 2 filtered out;"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(entries(temp), std::vector<std::string>{}) << "homes left behind";
}

// The homes go to the folder asked for, however long its path.
TEST_P(UnusualFolders, TheTemporaryFolderIsTheOneAskedFor) {
    const FolderRow& row = GetParam();
    const fs::path temp = deep_folder(scene_.path() / "temp", row.component, row.length);
    const fs::path other = deep_folder(scene_.path() / "other", row.component, row.length);
    ScopedEnvironment environment("TMP", platform::path_to_utf8(temp));
    environment.set("TEMP", platform::path_to_utf8(other));
    EXPECT_EQ(platform::system_temp_dir().native(), temp.native() + L"\\");
    // An empty TMP counts as unset.
    environment.set("TMP", "");
    EXPECT_EQ(platform::system_temp_dir().native(), other.native() + L"\\");
    environment.unset("TMP");
    environment.unset("TEMP");
    environment.set("USERPROFILE", platform::path_to_utf8(temp));
    EXPECT_EQ(platform::system_temp_dir().native(), temp.native() + L"\\");
}

INSTANTIATE_TEST_SUITE_P(Folders, UnusualFolders,
                         ::testing::Values(FolderRow{"non_ascii", "t\u00e9mp \u00e9\u00df \u65e5\u672c \U0001F600", 0},
                                           FolderRow{"longer_than_300", "a-folder-of-thirty-characters", 300},
                                           FolderRow{"longer_than_320_non_ascii",
                                                     "d\u00e9j\u00e0-\u00fcber-\u65e5\u672c-folder-name", 330}),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

}  // namespace
}  // namespace runner::test_support
