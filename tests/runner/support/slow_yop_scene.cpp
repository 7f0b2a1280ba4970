/*
 * Supplies the environment for a slow_yop run and checks afterwards what the run left, finding its
 * processes through the notes in the scene's second directory.
 */
#include "tests/runner/support/slow_yop_scene.hpp"

#include <gtest/gtest.h>

#include "tests/runner/support/started_process.hpp"

namespace runner::test_support {

EnvironmentChanges SlowYopScene::environment() const {
    return {{"TMPDIR", temp_.path().string()}, {"SLOW_YOP_DIR", notes_.path().string()}, {"TEST_ALLOW_UNSTABLE", "1"}};
}

bool SlowYopScene::notes_arrive(std::string_view kind, std::size_t count, std::chrono::milliseconds limit) const {
    // The limit becomes one fixed deadline here, so it covers the whole wait and not each look at
    // the directory.
    return slow_yop_notes_arrive(notes_.path(), kind, count, std::chrono::steady_clock::now() + limit);
}

// Uses non-fatal expectations throughout, so one leftover does not keep the later processes from
// being waited for and killed. Homes are listed once, without waiting, so the run should have
// ended before this call.
void SlowYopScene::expect_nothing_left_behind(std::chrono::milliseconds limit) const {
    std::vector<std::string> homes;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.path()))
        homes.push_back(entry.path().filename().string());
    // The streamed message is evaluated only on failure, when `homes` has a first element.
    EXPECT_TRUE(homes.empty()) << homes.size() << " home(s) left behind, the first " << homes.front();
    for (const SlowYopNote& tool : notes("started"))
        EXPECT_TRUE(process_group_ends(tool.group, limit))
            << "the tool " << tool.pid << " or its children outlived the run";
    for (const SlowYopNote& daemon : notes("daemon"))
        EXPECT_TRUE(process_ends(daemon.pid, limit)) << "the daemon " << daemon.pid << " outlived the run";
    for (const SlowYopNote& child : notes("child"))
        EXPECT_TRUE(process_ends(child.pid, limit)) << "the case's child " << child.pid << " outlived the run";
}

}  // namespace runner::test_support
