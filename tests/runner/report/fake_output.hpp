#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "runner/platform/io_error.hpp"
#include "runner/report/report_output.hpp"

namespace runner::report::testing {

// A report output kept in memory. Only flushed bytes count as shown, so a
// reporter that forgets a flush loses text in every comparison. As a fake
// terminal it writes colour switches as visible markers, [fg:N] and [reset],
// into the stream, where a real terminal writes its escape sequences.
class FakeOutput : public ReportOutput {
public:
    enum class Kind { Plain, Terminal };
    enum class Operation { Write, Flush, SetForeground, Reset };

    explicit FakeOutput(Kind kind = Kind::Plain) : kind_(kind) {}

    // Makes the `occurrence`-th call (1-based) of `operation` fail with
    // failure_error(); later calls succeed again.
    void fail_on(Operation operation, int occurrence) {
        failing_operation_ = operation;
        failing_occurrence_ = occurrence;
    }
    static IoError failure_error() { return IoError::custom(platform::IoErrorKind::BrokenPipe, "fake output closed"); }

    IoStatus write(std::string_view bytes) override {
        if (fails(Operation::Write)) return Err{failure_error()};
        pending_ += bytes;
        return {};
    }
    IoStatus flush() override {
        if (fails(Operation::Flush)) return Err{failure_error()};
        shown_ += pending_;
        pending_.clear();
        return {};
    }
    bool is_terminal() const override { return kind_ == Kind::Terminal; }
    Result<bool, IoError> set_foreground(unsigned color) override {
        if (fails(Operation::SetForeground)) return Err{failure_error()};
        pending_ += "[fg:" + std::to_string(color) + "]";
        return true;
    }
    Result<bool, IoError> reset() override {
        if (fails(Operation::Reset)) return Err{failure_error()};
        pending_ += "[reset]";
        return true;
    }

    // What has reached the screen.
    const std::string& shown() const { return shown_; }
    // Written but not yet flushed; a reporter operation must leave this empty.
    const std::string& pending() const { return pending_; }
    // Takes what has been shown so far, so a test can compare one step at a time.
    std::string take_shown() { return std::exchange(shown_, {}); }

private:
    bool fails(Operation operation) {
        if (operation != failing_operation_) return false;
        return ++calls_of_failing_ == failing_occurrence_;
    }

    Kind kind_;
    std::string shown_;
    std::string pending_;
    std::optional<Operation> failing_operation_;
    int failing_occurrence_ = 0;
    int calls_of_failing_ = 0;
};

}  // namespace runner::report::testing
