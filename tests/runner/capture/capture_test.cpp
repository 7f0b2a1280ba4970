/*
 * Checks that what a case writes to the C++ streams ends up in its report, and how failures are
 * worded there. Some tests send a case through drive_run with two workers configured and take the
 * report from the CaseFinished event; others call run_case directly or hold a CaptureScope
 * themselves. The tests that print through the streams call install_stream_capture first. Buffers
 * and reports are read only after the writing threads are joined or the run has returned.
 */
#include "runner/capture/capture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <stdexcept>

#include "runner/engine/case_runner.hpp"
#include "runner/engine/failure.hpp"
#include "runner/engine/run_driver.hpp"
#include "tests/runner/engine/case_tables.hpp"

namespace runner::capture {
namespace {

using namespace engine;

// Thread ids vary from run to run.
std::string mask_thread_id(const std::string& text) {
    // Only digits in parentheses right before "panicked at" are replaced, so "(4711) panicked at"
    // becomes "(TID) panicked at" while line numbers stay.
    return std::regex_replace(text, std::regex(R"(\(\d+\) panicked at)"), "(TID) panicked at");
}

CaseReport run_on_worker(std::string name, CaseFunction body) {
    install_stream_capture();
    CaseDescriptor descriptor;
    descriptor.name = std::move(name);
    // A made-up position: a failed check is reported at its own place in the source, not at this
    // one.
    descriptor.source_file = "tests/engine.cpp";
    descriptor.start_line = 3;
    descriptor.start_col = 4;
    descriptor.entry = CaseEntry::plain_case(std::move(body));
    RunPlan plan = runner_tests::plan_owning({std::move(descriptor)});
    // Filled by the callback below. If no CaseFinished event arrives it stays empty, and value()
    // throws at the end instead of returning a blank report.
    std::optional<CaseReport> report;
    IoStatus status = drive_run(std::move(plan), std::nullopt, DriverSettings{.worker_count = 2},
                                [&](const RunEvent& event) -> IoStatus {
                                    if (const auto* finished = std::get_if<CaseFinished>(&event))
                                        report = finished->report;
                                    return {};
                                });
    EXPECT_TRUE(status);
    return report.value();
}

TEST(Capture, KeepsTheCasesWritesInOrderIncludingItsThreads) {
    CaseReport report = run_on_worker("prints", [] {
        std::cout << "out 1\n";
        std::cerr << "err 2\n";
        std::clog << "log 3\n";
        // A thread made this way writes into the buffer of the case that started it, unlike a
        // plain std::thread. Joining it before going on fixes the position of its line.
        std::thread helper = captured_thread([] { std::cout << "from helper thread\n"; });
        helper.join();
        std::cout << std::flush;
        return EntryResult{};
    });
    EXPECT_TRUE(std::holds_alternative<Passed>(report.outcome));
    EXPECT_EQ(report.output, "out 1\nerr 2\nlog 3\nfrom helper thread\n");
}

TEST(Capture, OtherThreadsWritePastTheBuffer) {
    install_stream_capture();
    // Shared, so that the text can still be read after the scope has ended.
    auto buffer = std::make_shared<CaptureBuffer>();
    {
        CaptureScope scope(buffer);
        // This thread flushes but writes no text, so the buffer must end up with this test's own
        // "inside" alone.
        std::thread outsider([] { std::cout << std::flush; });  // a plain std::thread has no buffer
        outsider.join();
        std::cout << "inside";
    }
    // GoogleTest's capture starts only after the scope has closed; it shows that "outside" went to
    // the real standard output.
    testing::internal::CaptureStdout();
    std::cout << "outside" << std::flush;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "outside");
    EXPECT_EQ(buffer->contents(), "inside");
}

TEST(Capture, FailureTextNamesTheFullThreadNameAndCheckPosition) {
    // Linux keeps at most fifteen bytes of a thread's name, so the full name in the report cannot
    // come from there.
    const std::string long_name = "a_case_name_much_longer_than_fifteen_bytes";
    int line = 0;
    CaseReport report = run_on_worker(long_name, [&line] {
        std::cout << "before\n";
        // Stores the line of the assert_equal call, which must stay directly below: anything
        // inserted between the two makes the expected position wrong.
        line = __LINE__ + 1;
        assert_equal(1, 2, "numbers differ");
        return EntryResult{};
    });
    EXPECT_TRUE(std::holds_alternative<Failed>(report.outcome));
    std::string text = mask_thread_id(report.output);
    // The position names the file with the build platform's separator.
    const std::string file = std::filesystem::path("tests/runner/capture/capture_test.cpp").make_preferred().string();
    std::string expected_head =
        "before\n\nthread '" + long_name + "' (TID) panicked at " + file + ":" + std::to_string(line) + ":";
    ASSERT_EQ(text.substr(0, expected_head.size()), expected_head);
    // Begins with the colon that ends the position. The search starts after the expected head, so
    // whatever stands between, such as a column number, is left unchecked.
    std::string expected_message = ":\nassertion `left == right` failed: numbers differ\n  left: 1\n right: 2\n";
    EXPECT_NE(text.find(expected_message, expected_head.size()), std::string::npos) << text;
}

TEST(Capture, OtherExceptionsBecomeTextOrNonTextFailures) {
    CaseDescriptor expects_text;
    expects_text.name = "throws";
    expects_text.should_panic = PanicExpectation::expected_with("boom");
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void.
    expects_text.entry = CaseEntry::plain_case([]() -> EntryResult { throw std::runtime_error("kaboom"); });
    // The expected "boom" is matched as a substring, so "kaboom" satisfies it and the case passes.
    // RunCase holds a pointer, so the descriptor must outlive the call.
    CaseReport text_report = run_case(RunCase{0, &expects_text}, CaseRunSettings{});
    EXPECT_TRUE(std::holds_alternative<Passed>(text_report.outcome));
    EXPECT_NE(text_report.output.find("\nkaboom\n"), std::string::npos) << text_report.output;

    // The copy keeps the expectation of "boom"; only the body changes. An int has no text to
    // search, so the failure names its type instead.
    CaseDescriptor throws_int = expects_text;
    throws_int.entry = CaseEntry::plain_case([]() -> EntryResult { throw 42; });
    CaseReport int_report = run_case(RunCase{0, &throws_int}, CaseRunSettings{});
    const auto* failed = std::get_if<FailedWithMessage>(&int_report.outcome);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->message,
              "expected panic with string value,\n found non-string value: `int`\n     expected substring: \"boom\"");
}

// A returned message fails the case as a thrown one does, but leaves the captured output empty.
TEST(Capture, ReturnedFailureMessageIsWrittenNowhere) {
    CaseDescriptor descriptor;
    descriptor.name = "returns";
    descriptor.entry = CaseEntry::plain_case([] { return EntryResult{"returned message"}; });
    CaseReport report = run_case(RunCase{0, &descriptor}, CaseRunSettings{});
    EXPECT_TRUE(std::holds_alternative<Failed>(report.outcome));
    EXPECT_EQ(report.output, "");
}

}  // namespace
}  // namespace runner::capture
