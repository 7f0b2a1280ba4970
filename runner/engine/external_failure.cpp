/*
 * Turns another library's failure into one of the current case. The case is looked for first in
 * the calling thread's own record, then through the thread's link to the case that started it. The
 * text is completed and written before the message is raised, added or handed over, so it appears
 * even where no case is found.
 */
#include "runner/engine/external_failure.hpp"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "runner/engine/failure.hpp"
#include "runner/engine/failure_text.hpp"
#include "runner/engine/recorded_failures.hpp"
#include "runner/engine/scoped_context.hpp"
#include "runner/engine/section_runs.hpp"
#include "runner/engine/started_threads.hpp"
#include "runner/platform/path_text.hpp"

namespace runner::engine {
namespace {

std::string failure_location(const ExternalFailure& failure, const std::string& case_location) {
    // A file without a line, or a line without a file, counts as no position at all.
    if (failure.file.empty() || failure.line == 0) return case_location;
    // Written with the build platform's separator, as a check's position is.
    return platform::path_to_utf8(platform::path_from_utf8(failure.file).make_preferred()) + ":" +
           std::to_string(failure.line);
}

}  // namespace

bool report_external_failure(ExternalFailure failure) {
    RecordedFailures* running = RecordedFailures::current();
    const std::shared_ptr<StartedThreadFailures> started = running == nullptr ? case_of_started_thread() : nullptr;
    static const std::string unknown_case_location = "(unknown position)";
    const std::string& case_location = running != nullptr ? running->case_location()
                                       : started          ? started->case_location()
                                                          : unknown_case_location;
    // Line feeds around the message would leave empty lines in the failure text.
    std::string message = std::move(failure.message);
    // With line feeds alone the search gives npos and erase empties the message; "\n\nbad call\n"
    // ends as "bad call".
    message.erase(0, message.find_first_not_of('\n'));
    while (!message.empty() && message.back() == '\n') message.pop_back();
    message += SectionRuns::path_line() + ScopedContext::lines();
    const std::string location = failure_location(failure, case_location);
    write_failure_text(message, location);
    if (running != nullptr) {
        // Raised only where nothing unwinds yet: a second exception would end the process.
        if (failure.fatal && std::uncaught_exceptions() == 0) throw CaseFailure{std::move(message), {}};
        // Also reached by a fatal failure reported during unwinding, which is then recorded
        // instead of raised.
        running->add(std::move(message));
        return true;
    }
    if (!started) return false;
    started->add(std::move(message), location);
    return true;
}

}  // namespace runner::engine
