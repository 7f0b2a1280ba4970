/*
 * Pins the exact text of a log line for several outcomes, and checks the reporter that
 * with_run_log puts around another one to write such lines to a file. A recording reporter goes in
 * as the inner one; its ownership moves into the result, and a plain pointer kept aside shows
 * which calls reached it. Failures injected in the reporter or in the log file reveal the order of
 * the two steps: BeforeReport logs first, AfterReport logs once the reporter has succeeded. Logs
 * are read back while the logging reporter is still alive, so a line has to be in the file when
 * the call returns.
 */
#include "runner/report/run_log.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/platform/file_contents.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace runner::report {
namespace {

using engine::BenchSamples;
using engine::CaseDescriptor;
using engine::CaseOutcome;
using engine::CaseReport;
using test_support::TemporaryDirectory;

// Reports borrow their descriptors, as from a case table; these stay for the
// whole test program.
const CaseDescriptor* row_named(std::string name, std::optional<std::string> ignore_message = std::nullopt) {
    // Adding at the end of a deque leaves earlier elements in place, so pointers already handed
    // out stay valid; a vector could move its rows as it grows.
    static std::deque<CaseDescriptor> rows;
    CaseDescriptor& row = rows.emplace_back();
    row.name = std::move(name);
    row.ignore_message = std::move(ignore_message);
    return &row;
}

CaseReport report_of(const CaseDescriptor* row, CaseOutcome outcome) {
    return CaseReport{0, row, std::move(outcome), std::nullopt, ""};
}

CaseReport report_of(std::string name, CaseOutcome outcome) {
    return report_of(row_named(std::move(name)), std::move(outcome));
}

// Binary mode keeps line ends as they were written, on Windows too.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST(RunLog, OneLinePerOutcome) {
    CaseReport ignored_with_message = report_of(row_named("i", "slow"), engine::Ignored{});
    CaseReport timed = report_of("t", engine::Passed{});
    timed.exec_time = std::chrono::milliseconds(1500);
    // The measured row prints the median with a thousands separator and the spread as max - min,
    // here 6.25 - 1 = 5.25. A line feed inside a failure message is kept, so that entry covers two
    // lines of the log.
    const struct {
        CaseReport report;
        std::string line;
    } cases[] = {
        {report_of("p", engine::Passed{}), "ok p\n"},
        {report_of("f", engine::Failed{}), "failed f\n"},
        {report_of("m", engine::FailedWithMessage{"two\nlines"}), "failed: two\nlines m\n"},
        {report_of("i", engine::Ignored{}), "ignored i\n"},
        {ignored_with_message, "ignored: slow i\n"},
        {report_of("t", engine::TimeLimitExceeded{}), "failed (time limit exceeded) t\n"},
        {report_of("b", engine::Measured{BenchSamples{.median = 1000.5, .min = 1, .max = 6.25}}),
         "      1,000.50 ns/iter (+/- 5.25) b\n"},
        {timed, "ok t <1.500s>\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(run_log_line(c.report), c.line);
}

// Records the cases it is shown; its `fail_at`-th case call (counting from 0)
// fails with a broken pipe.
class RecordingReporter final : public engine::Reporter {
public:
    std::vector<std::string> calls;
    // The default of -1 lets the calls succeed, since counting down from it moves away from 0.
    int fail_at = -1;

    IoStatus case_discovered(const CaseDescriptor& descriptor, std::string_view kind_word) override {
        return note(std::string(kind_word) + " " + descriptor.name);
    }
    IoStatus case_result(const CaseReport& report, const engine::RunState&) override {
        return note("result " + report.descriptor->name);
    }

private:
    IoStatus note(std::string call) {
        // Recorded before the failure is decided, so a call that fails still shows up in `calls`.
        calls.push_back(std::move(call));
        // The old value is compared, then lowered: with 1, the first call sees 1 and passes, the
        // second sees 0 and fails, the third sees -1 and passes.
        if (fail_at-- == 0) return Err{IoError::custom(platform::IoErrorKind::BrokenPipe, "broken pipe")};
        return {};
    }
};

// The reporter with a log at `path`, and a way to watch the reporter.
struct Logged {
    // Borrowed from what `both` owns, so it must not be used after `both` is gone.
    RecordingReporter* reporter = nullptr;
    std::unique_ptr<engine::Reporter> both;
};

Logged with_log(const std::filesystem::path& path, LogPlace place, int fail_at = -1) {
    auto reporter = std::make_unique<RecordingReporter>();
    reporter->fail_at = fail_at;
    // Taken before the move below, which leaves `reporter` empty.
    RecordingReporter* watched = reporter.get();
    auto both = with_run_log(std::move(reporter), path.string(), place);
    // A throw, because ASSERT macros need a function returning void; GoogleTest turns the
    // exception into a failure of the calling test.
    if (!both) throw std::runtime_error("cannot create " + path.string());
    return {watched, std::move(both).value()};
}

TEST(WithRunLog, WithoutAPathTheReporterIsAlone) {
    auto reporter = std::make_unique<RecordingReporter>();
    engine::Reporter* alone = reporter.get();
    auto result = with_run_log(std::move(reporter), std::nullopt, LogPlace::BeforeReport);
    ASSERT_TRUE(result.has_value());
    // The same address means that no logging layer was added.
    EXPECT_EQ(result.value().get(), alone);
}

TEST(WithRunLog, EmptiesTheFileThenLogsEachListedCaseAfterTheReporter) {
    TemporaryDirectory dir;
    std::filesystem::path log = dir.write_file("list.log", "old content that must go\n");
    Logged logged = with_log(log, LogPlace::AfterReport, /*fail_at=*/1);
    // Checked before the first event: the old content goes when the reporter is built, not when a
    // line is first written.
    EXPECT_EQ(read_file(log), "");
    ASSERT_TRUE(logged.both->case_discovered(*row_named("a"), "test"));
    IoStatus failed = logged.both->case_discovered(*row_named("b"), "benchmark");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, platform::IoErrorKind::BrokenPipe);
    EXPECT_EQ(logged.reporter->calls, (std::vector<std::string>{"test a", "benchmark b"}));
    // The line of the case whose report failed is not logged.
    EXPECT_EQ(read_file(log), "test a\n");
}

TEST(WithRunLog, LogsEachFinishedCaseBeforeTheReporter) {
    TemporaryDirectory dir;
    std::filesystem::path log = dir.path() / "run.log";
    Logged logged = with_log(log, LogPlace::BeforeReport, /*fail_at=*/0);
    IoStatus failed = logged.both->case_result(report_of("a", engine::Failed{}), engine::RunState{});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, platform::IoErrorKind::BrokenPipe);
    // The case is logged even though its report failed.
    EXPECT_EQ(read_file(log), "failed a\n");
}

TEST(WithRunLog, AFileThatCannotBeCreatedIsTheAnswer) {
    TemporaryDirectory dir;
    const std::filesystem::path missing = dir.path() / "missing" / "run.log";
    auto result = with_run_log(std::make_unique<RecordingReporter>(), missing.string(), LogPlace::BeforeReport);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, platform::IoErrorKind::NotFound);
    // The system's own code for a path under a missing folder (ENOENT here, ERROR_PATH_NOT_FOUND on Windows).
    EXPECT_EQ(result.error().os_code, platform::read_file(missing).error().os_code);
}

TEST(WithRunLog, AFailedLogWriteEndsTheEvent) {
    // On Linux this device opens normally but refuses writes for lack of space, so with_log
    // succeeds and the error first appears when a case is logged.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    Logged logged = with_log("/dev/full", LogPlace::BeforeReport);
    IoStatus failed = logged.both->case_result(report_of("a", engine::Passed{}), engine::RunState{});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, platform::IoErrorKind::StorageFull);
    // The log comes first here, so its failure keeps the result from the reporter.
    EXPECT_TRUE(logged.reporter->calls.empty());
}

}  // namespace
}  // namespace runner::report
