#include "runner/engine/external_failure.hpp"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "runner/capture/thread_start_hooks.hpp"
#include "runner/engine/failure.hpp"
#include "runner/engine/failure_text.hpp"
#include "runner/engine/recorded_failures.hpp"
#include "runner/engine/scoped_context.hpp"
#include "runner/engine/section_runs.hpp"
#include "runner/platform/path_text.hpp"

namespace runner::engine {
namespace {

// The case's collection on a thread the case started: a plain pointer to the
// copy that the thread keeps until it ends (see HandedOverCase).
thread_local const RecordedFailures::Remote* started_for = nullptr;

struct HandedOverCase {
    RecordedFailures::Remote remote;

    // Let go of before the copy goes, so that a failure reported later in
    // the thread's end finds no case rather than freed memory.
    ~HandedOverCase() {
        if (started_for == &remote) started_for = nullptr;
    }
};

std::function<void()> hand_over_case() {
    const RecordedFailures* running = RecordedFailures::current();
    if (running == nullptr && started_for == nullptr) return {};
    RecordedFailures::Remote remote = running != nullptr ? running->remote() : *started_for;
    return [remote = std::move(remote)] {
        auto kept = std::make_shared<HandedOverCase>(HandedOverCase{remote});
        started_for = &kept->remote;
        capture::keep_until_thread_ends(std::move(kept));
    };
}

std::string failure_location(const ExternalFailure& failure, const std::string& case_location) {
    if (failure.file.empty() || failure.line == 0) return case_location;
    // Written with the build platform's separator, as a check's position is.
    return platform::path_to_utf8(platform::path_from_utf8(failure.file).make_preferred()) + ":" +
           std::to_string(failure.line);
}

}  // namespace

bool report_external_failure(ExternalFailure failure) {
    RecordedFailures* running = RecordedFailures::current();
    const RecordedFailures::Remote* remote = running == nullptr ? started_for : nullptr;
    static const std::string unknown_case_location = "(unknown position)";
    const std::string& case_location = running != nullptr  ? running->case_location()
                                       : remote != nullptr ? remote->case_location()
                                                           : unknown_case_location;
    // Line feeds around the message would leave empty lines in the failure text.
    std::string message = std::move(failure.message);
    message.erase(0, message.find_first_not_of('\n'));
    while (!message.empty() && message.back() == '\n') message.pop_back();
    message += SectionRuns::path_line() + ScopedContext::lines();
    write_failure_text(message, failure_location(failure, case_location));
    if (running != nullptr) {
        // Raised only where nothing unwinds yet: a second exception would end the process.
        if (failure.fatal && std::uncaught_exceptions() == 0) throw CaseFailure{std::move(message), {}};
        running->add(std::move(message));
        return true;
    }
    return remote != nullptr && remote->add(std::move(message));
}

void pass_case_to_new_threads() {
    static const bool installed = capture::also_on_every_thread_start(hand_over_case);
    (void)installed;
}

}  // namespace runner::engine
