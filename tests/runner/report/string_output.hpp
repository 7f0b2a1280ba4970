#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/engine/case_descriptor.hpp"
#include "runner/engine/case_outcome.hpp"
#include "runner/report/report_output.hpp"

namespace runner::report::testing {

// Records every write separately, so tests can see how a report was cut into
// writes; can be told to refuse writes from a given one on.
class StringOutput final : public ReportOutput {
public:
    IoStatus write(std::string_view bytes) override {
        if (refuse_from_write && writes.size() >= *refuse_from_write)
            return Err{IoError::custom(platform::IoErrorKind::BrokenPipe, "output closed")};
        writes.emplace_back(bytes);
        return {};
    }
    IoStatus flush() override {
        ++flushes;
        return {};
    }

    std::string text() const {
        std::string all;
        for (const std::string& piece : writes) all += piece;
        return all;
    }

    std::vector<std::string> writes;
    std::size_t flushes = 0;
    std::optional<std::size_t> refuse_from_write;
};

// A report on `descriptor`, which it borrows as a run borrows a table row:
// build it within the call that reads it.
inline engine::CaseReport report_for(const engine::CaseDescriptor& descriptor, engine::CaseOutcome outcome,
                                     std::optional<engine::Duration> exec_time = std::nullopt,
                                     std::string output = {}) {
    return engine::CaseReport{0, &descriptor, std::move(outcome), exec_time, std::move(output)};
}

inline engine::CaseDescriptor case_named(std::string name, engine::CaseKind kind = engine::CaseKind::Integration) {
    engine::CaseDescriptor descriptor;
    descriptor.name = std::move(name);
    descriptor.kind = kind;
    descriptor.source_file = "tests/cases.cpp";
    return descriptor;
}

}  // namespace runner::report::testing
