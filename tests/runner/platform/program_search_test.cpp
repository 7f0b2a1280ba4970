// How a bare program name is found on Windows, tested on a made-up file system.

#include "runner/platform/program_search.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace runner::platform {
namespace {

// Drives `find_program` without touching a disk: the tests pass it a predicate that answers from a
// fixed set of paths, or always says no, and that records each path it is asked about. The result
// shows which file wins, and the recorded paths show what was tried and in what order. In the
// table, `found` is the whole expected path, or nullopt when the search must come up empty.
struct SearchCase {
    const char* why;
    std::wstring name;
    std::wstring search_path;
    std::optional<std::wstring> extensions;  // nullopt: PATHEXT unset
    std::optional<std::wstring> found;
};

TEST(ProgramSearch, FindsTheFirstFileInFolderOrderThenExtensionOrder) {
    // Paths are compared as exact strings, case included, so `tool.EXE` is found only if the
    // candidate is built with the extension spelled as in the list. The lower-case `bash.exe` and
    // `script.py` can match only when the name is used unchanged.
    const std::set<std::wstring> files = {
        L"C:\\a\\tool.BAT", L"C:\\a\\other.CMD", L"C:\\b\\tool.EXE", L"C:\\b\\tool.COM",
        L"C:\\b\\bash.exe", L"C:\\c\\script.py", L"C:\\c\\tool.PY",  L"D:\\with space\\spaced.EXE",
        L"C:\\b\\noext",
    };
    const SearchCase cases[] = {
        {"the first folder with any match wins over a better extension later", L"tool", L"C:\\a;C:\\b", std::nullopt,
         L"C:\\a\\tool.BAT"},
        {"within a folder, PATHEXT order decides: .COM before .EXE", L"tool", L"C:\\b;C:\\a", std::nullopt,
         L"C:\\b\\tool.COM"},
        {"PATHEXT replaces the default list", L"tool", L"C:\\c;C:\\b", L".PY;.EXE", L"C:\\c\\tool.PY"},
        {"an extension not in PATHEXT is never tried", L"tool", L"C:\\a", L".EXE", std::nullopt},
        {"empty entries of PATHEXT are skipped", L"tool", L"C:\\b", L";;.EXE;", L"C:\\b\\tool.EXE"},
        {"a name with an extension is taken as it is", L"script.py", L"C:\\a;C:\\c", std::nullopt, L"C:\\c\\script.py"},
        {"a name with an extension gets no second one", L"bash.exe", L"C:\\b", L".COM", L"C:\\b\\bash.exe"},
        {"a name without an extension is not tried bare", L"noext", L"C:\\b", std::nullopt, std::nullopt},
        {"a quoted folder and a trailing separator", L"spaced", L"\"D:\\with space\\\"", std::nullopt,
         L"D:\\with space\\spaced.EXE"},
        {"empty folders are skipped", L"other", L";;C:\\a;", std::nullopt, L"C:\\a\\other.CMD"},
        {"an empty search path finds nothing", L"tool", L"", std::nullopt, std::nullopt},
        {"a name found nowhere", L"missing", L"C:\\a;C:\\b;C:\\c", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::wstring> tried;
        auto is_file = [&](const std::wstring& candidate) {
            tried.push_back(candidate);
            return files.count(candidate) == 1;
        };
        // The view points into the row's own string, which outlives the call; nullopt stays
        // distinct from a list that is given.
        std::optional<std::wstring_view> extensions;
        if (c.extensions) extensions = *c.extensions;
        EXPECT_EQ(find_program(c.name, c.search_path, extensions, is_file), c.found);
        // Guards the rows that expect nullopt: they must fail to find a file after asking for one.
        // Only an empty search path may end without a question.
        EXPECT_FALSE(tried.empty() && !c.search_path.empty()) << "nothing was looked at";
    }
}

TEST(ProgramSearch, TriesTheDefaultExtensionsInTheirOrderInEachFolder) {
    std::vector<std::wstring> tried;
    // Never finding anything forces the search through every candidate, so the whole order becomes
    // visible.
    auto nothing_exists = [&](const std::wstring& candidate) {
        tried.push_back(candidate);
        return false;
    };
    EXPECT_EQ(find_program(L"yop", L"C:\\x;C:\\y", std::nullopt, nothing_exists), std::nullopt);
    // Folders are the outer loop and extensions the inner one: 2 folders times 4 extensions give 8
    // candidates, and the bare `yop` is not among them.
    EXPECT_EQ(tried,
              (std::vector<std::wstring>{L"C:\\x\\yop.COM", L"C:\\x\\yop.EXE", L"C:\\x\\yop.BAT", L"C:\\x\\yop.CMD",
                                         L"C:\\y\\yop.COM", L"C:\\y\\yop.EXE", L"C:\\y\\yop.BAT", L"C:\\y\\yop.CMD"}));
}

}  // namespace
}  // namespace runner::platform
