#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runner/engine/reporter.hpp"
#include "runner/report/report_output.hpp"

namespace runner::report {

// Report output kept in memory.
class MemoryOutput final : public ReportOutput {
public:
    IoStatus write(std::string_view bytes) override {
        text_ += bytes;
        return {};
    }
    IoStatus flush() override { return {}; }

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// `reporter` and, after it, a JUnit reporter writing the run's document into
// `document`, as one reporter. The document is the one --format junit would
// print for the same run.
std::unique_ptr<engine::Reporter> with_junit_document(std::unique_ptr<engine::Reporter> reporter,
                                                      MemoryOutput& document);

}  // namespace runner::report
