// Runs the suite of failures on started threads as a child process and
// compares its whole output, with only times and thread ids masked.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

const std::string expected_dir = EXPECTED_DIR;

// The failure sections of a pretty report, in name order, without the note
// that follows the process's first failure (which case fails first varies
// with several workers).
std::vector<std::string> failure_sections(std::string text) {
    const std::string note = "note: run with `TEST_BACKTRACE=1` environment variable to display a backtrace\n";
    if (std::size_t at = text.find(note); at != std::string::npos) text.erase(at, note.size());
    std::vector<std::string> sections;
    const std::size_t end = text.rfind("\nfailures:\n");
    for (std::size_t at = text.find("\n---- "); at != std::string::npos && at < end;) {
        const std::size_t next = text.find("\n---- ", at + 1);
        std::string section = text.substr(at, std::min(next, end) - at);
        // The last one is followed by the empty line before the list.
        while (section.size() > 1 && section.ends_with("\n\n")) section.pop_back();
        sections.push_back(std::move(section));
        at = next;
    }
    std::sort(sections.begin(), sections.end());
    return sections;
}

struct Format {
    const char* name;
    std::vector<std::string> arguments;
};

// Every case but the late one; each failure shows in its own case.
TEST(StartedThreads, AFailureOnAStartedThreadFailsItsCaseInEveryFormat) {
    const std::vector<Format> formats = {
        {"pretty", {}},
        {"terse", {"-q"}},
        {"json", {"-Z", "unstable-options", "--format", "json"}},
        {"junit", {"-Z", "unstable-options", "--format", "junit"}},
    };
    for (const std::string workers : {"1", "4"}) {
        for (const Format& format : formats) {
            SCOPED_TRACE(std::string(format.name) + " with " + workers + " workers");
            std::vector<std::string> arguments = {"--test-threads", workers, "--skip", "late_failure"};
            arguments.insert(arguments.end(), format.arguments.begin(), format.arguments.end());
            ChildResult result = run_child(STARTED_THREADS_SUITE, arguments, {{"TEST_ALLOW_UNSTABLE", "1"}});
            EXPECT_EQ(result.status, 101);
            EXPECT_EQ(result.err, "");
            std::string out = mask_exec_times(mask_varying(result.out));
            // Several workers report in the order the cases end; the whole
            // output is compared for one worker, the failure sections for all.
            if (workers == "1") {
                expect_equals_file(out, expected_dir + "/started_threads_" + format.name + ".txt");
            } else if (std::string(format.name) == "pretty") {
                ChildResult single =
                    run_child(STARTED_THREADS_SUITE, {"--test-threads", "1", "--skip", "late_failure"}, {});
                EXPECT_EQ(failure_sections(out), failure_sections(mask_varying(single.out)));
            }
        }
    }
}

// The case's result was reported as passed before its thread failed: the
// summary stands as written, and a line on standard error and the status
// say that the run failed. In the run's own process, where the thread can
// wait for the summary (a worker process ends before the owner writes it).
TEST(StartedThreads, AFailureAfterItsCaseWasReportedFailsTheRun) {
    ChildResult result = run_child(STARTED_THREADS_SUITE, {"--test-threads", "1", "--exact", "late_failure"},
                                   {{"TEST_IN_PROCESS", "1"}});
    EXPECT_EQ(result.status, 101);
    expect_equals_file(mask_varying(result.out), expected_dir + "/started_threads_late.txt");
    expect_equals_file(mask_varying(result.err), expected_dir + "/started_threads_late_err.txt");
}

}  // namespace
}  // namespace runner::test_support
