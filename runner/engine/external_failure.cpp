#include "runner/engine/external_failure.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "runner/capture/thread_start_hooks.hpp"
#include "runner/engine/failure.hpp"
#include "runner/engine/failure_text.hpp"
#include "runner/engine/recorded_failures.hpp"
#include "runner/engine/scoped_context.hpp"
#include "runner/engine/section_runs.hpp"
#include "runner/platform/path_text.hpp"
#include "runner/platform/thread.hpp"

namespace runner::engine {
namespace {

// The cases of the threads that cases started, by thread id, each entry
// removed as its thread ends. A table rather than a thread_local: the
// hand-over runs first on a new thread, where some C++ runtimes
// (mingw-w64's) have not yet set up the thread's own thread_local values.
// Never destroyed, as threads may end after the program's static objects.
struct StartedThreads {
    std::mutex lock;
    std::unordered_map<std::uint64_t, RecordedFailures::Remote> cases;
};

StartedThreads& started_threads() {
    static StartedThreads* const threads = new StartedThreads;
    return *threads;
}

std::optional<RecordedFailures::Remote> started_by_case() {
    StartedThreads& threads = started_threads();
    std::lock_guard hold(threads.lock);
    auto found = threads.cases.find(platform::current_thread_id());
    if (found == threads.cases.end()) return std::nullopt;
    return found->second;
}

// A started thread's entry, which it keeps until it ends.
struct HandedOverCase {
    explicit HandedOverCase(std::uint64_t id) : thread(id) {}
    HandedOverCase(const HandedOverCase&) = delete;
    HandedOverCase& operator=(const HandedOverCase&) = delete;

    const std::uint64_t thread;

    ~HandedOverCase() {
        StartedThreads& threads = started_threads();
        std::lock_guard hold(threads.lock);
        threads.cases.erase(thread);
    }
};

std::function<void()> hand_over_case() {
    const RecordedFailures* running = RecordedFailures::current();
    std::optional<RecordedFailures::Remote> remote = running != nullptr ? running->remote() : started_by_case();
    if (!remote) return {};
    return [remote = std::move(*remote)] {
        const std::uint64_t thread = platform::current_thread_id();
        {
            StartedThreads& threads = started_threads();
            std::lock_guard hold(threads.lock);
            threads.cases.insert_or_assign(thread, remote);
        }
        capture::keep_until_thread_ends(std::make_shared<HandedOverCase>(thread));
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
    const std::optional<RecordedFailures::Remote> remote =
        running == nullptr ? started_by_case() : std::optional<RecordedFailures::Remote>();
    static const std::string unknown_case_location = "(unknown position)";
    const std::string& case_location = running != nullptr ? running->case_location()
                                       : remote           ? remote->case_location()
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
    return remote && remote->add(std::move(message));
}

void pass_case_to_new_threads() {
    static const bool installed = capture::also_on_every_thread_start(hand_over_case);
    (void)installed;
}

}  // namespace runner::engine
