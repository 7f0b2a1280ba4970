/*
 * Adds a JUnit document to a run by sending its events to a second reporter, and saves bytes so
 * that the target is replaced only after a complete file exists beside it.
 */
#include "runner/report/junit_file.hpp"

#include <filesystem>
#include <system_error>

#include "runner/platform/file_contents.hpp"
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

IoStatus save_whole_file(const std::string& path, std::string_view bytes) {
    const std::filesystem::path target(path);
    // Staying in the target's directory keeps the replacement within one directory: out/junit.xml
    // is prepared as out/.junit.xml.partial.
    std::filesystem::path partial = target.parent_path() / ("." + target.filename().string() + ".partial");
    auto discard_partial = [&] {
        std::error_code ignored;
        // The error_code overload does not throw on a file system error, so cleaning up cannot
        // hide the error being returned.
        std::filesystem::remove(partial, ignored);
    };
    // One that a killed run left behind.
    discard_partial();
    if (IoStatus created = platform::create_new_file(partial, bytes); !created) {
        discard_partial();
        return created;
    }
    if (IoStatus replaced = platform::replace_file(partial, target); !replaced) {
        discard_partial();
        return replaced;
    }
    return {};
}

}  // namespace runner::report
