// Which sections each run of a case enters: bodies made of sections, run as
// the case runner runs them, and the paths their runs took.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runner/engine/section.hpp"
#include "runner/engine/section_runs.hpp"
#include "runner/runner.hpp"

namespace runner::engine {
namespace {

struct PathFailure {};

// Runs `body` once per path as the case runner does, a PathFailure ending a
// run as a failure does; the sections each run entered, "/"-separated.
std::vector<std::string> paths_of(const std::function<void(std::string&)>& body) {
    SectionRuns runs;
    std::vector<std::string> paths;
    do {
        runs.start_run();
        std::string path;
        bool failed = false;
        try {
            body(path);
        } catch (const PathFailure&) {
            failed = true;
            path += "!";
        }
        runs.finish_run(failed);
        paths.push_back(path);
    } while (runs.more() && paths.size() < 20);
    return paths;
}

// A section that adds its name to the path when entered.
#define SECTION_(name, path) \
    RUNNER_SECTION(name)     \
    if (path += std::string("/") + name; true)

TEST(SectionRuns, EachRunTakesOnePathFromTheTop) {
    const struct {
        const char* why;
        std::function<void(std::string&)> body;
        std::vector<std::string> paths;
    } rows[] = {
        {"no sections: one run", [](std::string&) {}, {""}},
        {"two siblings: one run each",
         [](std::string& path) {
             SECTION_("a", path) {}
             SECTION_("b", path) {}
         },
         {"/a", "/b"}},
        {"nested: one run per leaf",
         [](std::string& path) {
             SECTION_("a", path) {
                 SECTION_("x", path) {}
                 SECTION_("y", path) {}
             }
             SECTION_("b", path) {}
         },
         {"/a/x", "/a/y", "/b"}},
        {"a failure in the first path ends only it",
         [](std::string& path) {
             SECTION_("a", path) {
                 SECTION_("x", path) { throw PathFailure{}; }
                 SECTION_("y", path) {}
             }
             SECTION_("b", path) {}
         },
         {"/a/x!", "/a/y", "/b"}},
        {"a failure in a later path leaves the others",
         [](std::string& path) {
             SECTION_("a", path) {}
             SECTION_("b", path) { throw PathFailure{}; }
             SECTION_("c", path) {}
         },
         {"/a", "/b!", "/c"}},
        {"a failure outside the sections ends the case",
         [](std::string& path) {
             SECTION_("a", path) {}
             throw PathFailure{};
         },
         {"/a!"}},
        {"one name in a loop is one section",
         [](std::string& path) {
             for (int i = 0; i < 3; ++i) {
                 SECTION_("again", path) {}
             }
         },
         {"/again"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(paths_of(row.body), row.paths);
    }
}

TEST(SectionRuns, AFailureNamesTheSectionsItIsIn) {
    SectionRuns runs;
    runs.start_run();
    EXPECT_EQ(SectionRuns::path_line(), "");
    {
        const Section outer{"adding"};
        const Section inner{"twice"};
        EXPECT_EQ(SectionRuns::path_line(), "\nin section \"adding\" / \"twice\"");
    }
    runs.finish_run(false);
}

}  // namespace
}  // namespace runner::engine
