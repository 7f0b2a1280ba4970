// A tool that leaves a read-only tree in its home: the home is still removed
// when the case ends, and nothing outside it is touched. Permissions only bind
// an unprivileged user, so when the test runs as root it runs the suite as
// the user nobody, and reports itself skipped when it cannot.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/runner/support/started_process.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace {

using namespace std::chrono_literals;
using runner::test_support::describe;
using runner::test_support::Ending;
using runner::test_support::StartedProcess;
using runner::test_support::StartOptions;
using runner::test_support::TemporaryDirectory;

constexpr int nobody = 65534;
const char* const setpriv = "/usr/bin/setpriv";

// The suite's command line, as nobody when this test runs as root.
struct Command {
    std::string program;
    std::vector<std::string> arguments;
};

Command as_unprivileged(std::vector<std::string> arguments) {
    if (::geteuid() != 0) return {GOLDEN_YOP, std::move(arguments)};
    std::vector<std::string> wrapped = {"--reuid=" + std::to_string(nobody), "--regid=" + std::to_string(nobody),
                                        "--clear-groups", "--", GOLDEN_YOP};
    wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
    return {setpriv, std::move(wrapped)};
}

std::optional<Ending> run(const Command& command, runner::test_support::EnvironmentChanges changes) {
    StartOptions options;
    options.arguments = command.arguments;
    options.changes = std::move(changes);
    StartedProcess suite(command.program, options);
    return suite.wait_for(60s);
}

TEST(ReadOnlyHome, IsRemovedWithoutFollowingLinksOutOfIt) {
    if (::geteuid() == 0 && ::access(setpriv, X_OK) != 0) GTEST_SKIP() << "running as root without setpriv";
    TemporaryDirectory temp;
    TemporaryDirectory outside;
    std::ofstream(outside.path() / "file") << "outside\n";
    for (const auto& dir : {temp.path(), outside.path()}) {
        ::chmod(dir.c_str(), 0755);
        if (::geteuid() == 0) ::chown(dir.c_str(), nobody, nobody);
    }
    ::chmod(temp.path().c_str(), 0777);
    runner::test_support::EnvironmentChanges changes = {
        {"TMPDIR", temp.path().string()}, {"YOP_BINARY", READ_ONLY_YOP}, {"OUTSIDE_DIR", outside.path().string()}};

    // Whether nobody can reach the suite and its golden files at all.
    std::optional<Ending> listing = run(as_unprivileged({"--list"}), changes);
    if (!listing || *listing != Ending{.exit_code = 0}) GTEST_SKIP() << "cannot run the suite as an unprivileged user";

    std::optional<Ending> ending = run(as_unprivileged({"--exact", "golden_cleanup_session_empty"}), changes);
    ASSERT_TRUE(ending) << "the suite did not end";
    EXPECT_EQ(*ending, Ending{.exit_code = 0}) << describe(*ending);
    EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << "the read-only home was left behind";
    EXPECT_TRUE(std::filesystem::exists(outside.path() / "file"));
    struct stat status {};
    ASSERT_EQ(::stat(outside.path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0755u) << "the removal changed permissions outside the home";
}

}  // namespace
