/*
 * Joins a given reporter and a new JunitReporter in one ReporterTee that owns both; `document`
 * stays the caller's and has to outlive the returned reporter.
 */
#include "runner/report/junit_file.hpp"

#include "runner/report/junit_reporter.hpp"
#include "runner/report/reporter_tee.hpp"

namespace runner::report {

std::unique_ptr<engine::Reporter> with_junit_document(std::unique_ptr<engine::Reporter> reporter,
                                                      MemoryOutput& document) {
    auto tee = std::make_unique<ReporterTee>();
    tee->add(std::move(reporter));
    tee->add(std::make_unique<JunitReporter>(document));
    return tee;
}

}  // namespace runner::report
