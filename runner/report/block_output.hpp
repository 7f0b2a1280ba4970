#pragma once

#include <string>

#include "runner/report/report_output.hpp"

namespace runner::report {

// Gathers what is written and passes it on in large blocks: for output that
// nobody reads line by line while it is made (a listing), one system call per
// block instead of one per line. Flushes are left to finish().
class BlockOutput final : public ReportOutput {
public:
    explicit BlockOutput(ReportOutput& inner) : inner_(inner) {}
    // Passes on what is left, as on an early return; a failure then has nobody to tell.
    ~BlockOutput() override {
        if (!gathered_.empty()) (void)finish();
    }
    BlockOutput(const BlockOutput&) = delete;
    BlockOutput& operator=(const BlockOutput&) = delete;

    IoStatus write(std::string_view bytes) override;
    IoStatus flush() override { return {}; }
    bool is_terminal() const override { return inner_.is_terminal(); }

    // Passes on what is gathered and flushes the inner output.
    IoStatus finish();

private:
    ReportOutput& inner_;
    std::string gathered_;
};

}  // namespace runner::report
