#include "runner/engine/case_runner.hpp"

#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/capture/capture.hpp"
#include "runner/engine/bencher.hpp"
#include "runner/engine/exit_guard.hpp"
#include "runner/engine/failure.hpp"
#include "runner/engine/failure_text.hpp"
#include "runner/engine/outcome_rules.hpp"
#include "runner/engine/recorded_failures.hpp"
#include "runner/engine/section_runs.hpp"
#include "runner/engine/started_threads.hpp"
#include "runner/engine/timing.hpp"
#include "runner/platform/cxx_abi.hpp"
#include "runner/platform/thread.hpp"

namespace runner::engine {
namespace {

// Shown as the message of a raised value that is not a text.
constexpr std::string_view non_text_placeholder = "(a value that is not a text was raised)";

// The failure message of a case that ended its own thread.
constexpr std::string_view thread_end_message =
    "the test ended its own thread (pthread_exit or a cancellation) before returning";

// Exceptions other than a failed check carry no source position; the failure
// text then names the case's own position.
std::string case_location(const CaseDescriptor& descriptor) {
    return location_text(descriptor.source_file, descriptor.start_line, descriptor.start_col);
}

// A text raised other than by a failed check; its failure text is written
// here, at the case's own position.
RaisedValue raised_text(std::string text, const CaseDescriptor& descriptor) {
    write_failure_text(text, case_location(descriptor));
    return RaisedValue{std::move(text), {}};
}

// The value of a case that ended with failed non-fatal checks, whose texts
// were written when they failed: their messages, one a line.
std::optional<RaisedValue> recorded_value(const RecordedFailures& recorded) {
    if (recorded.messages().empty()) return std::nullopt;
    std::string text;
    for (const std::string& message : recorded.messages()) text += (text.empty() ? "" : "\n") + message;
    return RaisedValue{std::move(text), {}};
}

// Calls the entry and returns what it raised, if anything; a case whose
// non-fatal checks failed raised their messages. A case that skipped itself
// leaves its reason in `skipped` and raised nothing, unless non-fatal checks
// failed before: a skip does not hide what the case already found wrong. A failure message
// returned by the entry counts as a raised text that is written nowhere.
// The unwinding that ends a thread carries no object, and the null-reference
// check of UBSan would take the handler that lets it through for a fault.
__attribute__((no_sanitize("null"))) std::optional<RaisedValue> call_entry_once(const CaseDescriptor& descriptor,
                                                                                Bencher* bencher,
                                                                                std::optional<std::string>& skipped) {
    RecordedFailures recorded(case_location(descriptor));
    try {
        if (bencher != nullptr) {
            descriptor.entry.benchmark(*bencher);
            return recorded_value(recorded);
        }
        if (descriptor.entry.kind == CaseEntry::Kind::BenchmarkAsCase) {
            Bencher once(Bencher::Mode::RunOnce);
            descriptor.entry.benchmark(once);
            return recorded_value(recorded);
        }
        EntryResult result = descriptor.entry.plain();
        if (result) return RaisedValue{std::move(*result), {}};
        return recorded_value(recorded);
    } catch (platform::ThreadEndUnwind&) {
        throw;
    } catch (const CaseFailure& failure) {
        // Its text was written when it was raised.
        return RaisedValue{failure.message, {}};
    } catch (CaseSkip& skip) {
        if (auto failed = recorded_value(recorded)) return failed;
        skipped = std::move(skip.reason);
        return std::nullopt;
    } catch (const std::exception& exception) {
        return raised_text(exception.what(), descriptor);
    } catch (const char* text) {
        return raised_text(text != nullptr ? text : "", descriptor);
    } catch (const std::string& text) {
        return raised_text(text, descriptor);
    } catch (std::string_view text) {
        return raised_text(std::string(text), descriptor);
    } catch (...) {
        std::string type = platform::current_exception_type_name();
        write_failure_text(non_text_placeholder, case_location(descriptor));
        return RaisedValue{std::nullopt, std::move(type)};
    }
}

// Calls the entry once for each path through the case's sections (once for
// a case without any), until one skips the case. A case that failed on one
// path raised what that path raised; on several, their texts, one a line, or
// the first value that is not a text.
std::optional<RaisedValue> call_entry(const CaseDescriptor& descriptor, Bencher* bencher,
                                      std::optional<std::string>& skipped) {
    SectionRuns sections;
    std::vector<RaisedValue> failed;
    do {
        sections.start_run();
        std::optional<RaisedValue> raised = call_entry_once(descriptor, bencher, skipped);
        sections.finish_run(raised.has_value());
        if (skipped) return std::nullopt;
        if (raised) failed.push_back(std::move(*raised));
    } while (sections.more());
    if (failed.empty()) return std::nullopt;
    RaisedValue all{std::string(), {}};
    for (RaisedValue& value : failed) {
        if (!value.text) return std::move(value);
        *all.text += (all.text->empty() ? "" : "\n") + *value.text;
    }
    return failed.size() == 1 ? std::move(failed.front()) : all;
}

// What the case raised, with the failures of the threads it started after
// it: a case whose threads failed has failed, whatever it raised itself.
std::optional<RaisedValue> with_thread_failures(std::optional<RaisedValue> raised,
                                                const std::vector<std::string>& thread_failures) {
    if (thread_failures.empty()) return raised;
    if (!raised) raised = RaisedValue{std::string(), {}};
    if (!raised->text) return raised;
    for (const std::string& message : thread_failures) *raised->text += (raised->text->empty() ? "" : "\n") + message;
    return raised;
}

struct KeptCase {
    std::shared_ptr<capture::CaptureBuffer> buffer;
    std::uint64_t thread_id = 0;
};

// Never destroyed: a worker may end while static objects go.
struct KeptCases {
    std::mutex mutex;
    std::map<CaseId, KeptCase> running;
};

KeptCases& kept_cases() {
    static auto* cases = new KeptCases;
    return *cases;
}

// Keeps a case where running_case_snapshot finds it while it runs.
class KeepRunningCase {
public:
    KeepRunningCase(bool keep, CaseId id, const std::shared_ptr<capture::CaptureBuffer>& buffer)
        : keep_(keep), id_(id) {
        if (!keep_) return;
        std::lock_guard lock(kept_cases().mutex);
        kept_cases().running[id_] = KeptCase{buffer, platform::current_thread_id()};
    }
    ~KeepRunningCase() {
        if (!keep_) return;
        std::lock_guard lock(kept_cases().mutex);
        kept_cases().running.erase(id_);
    }
    KeepRunningCase(const KeepRunningCase&) = delete;
    KeepRunningCase& operator=(const KeepRunningCase&) = delete;

private:
    bool keep_;
    CaseId id_;
};

}  // namespace

std::optional<RunningCaseSnapshot> running_case_snapshot(CaseId id) {
    std::lock_guard lock(kept_cases().mutex);
    auto found = kept_cases().running.find(id);
    if (found == kept_cases().running.end()) return std::nullopt;
    return RunningCaseSnapshot{found->second.buffer ? found->second.buffer->contents() : std::string(),
                               found->second.thread_id};
}

CaseReport run_case(const RunCase& run_case, const CaseRunSettings& settings) {
    CaseReport report;
    engine::run_case(run_case, settings, [&report](CaseReport sent) { report = std::move(sent); });
    return report;
}

// See call_entry for the attribute.
__attribute__((no_sanitize("null"))) void run_case(const RunCase& run_case, const CaseRunSettings& settings,
                                                   const std::function<void(CaseReport)>& send) {
    const CaseDescriptor& descriptor = *run_case.descriptor;
    if (settings.on_case_thread != nullptr) settings.on_case_thread();
    auto buffer = settings.capture_output ? std::make_shared<capture::CaptureBuffer>() : nullptr;
    std::optional<RunningCaseMark> running(std::in_place, descriptor.name);
    auto thread_failures = std::make_shared<StartedThreadFailures>(descriptor.name, case_location(descriptor));
    std::optional<capture::ThreadCaseScope> identity(std::in_place, run_case.id + 1);
    std::optional<KeepRunningCase> kept(std::in_place, settings.keep_running_cases, run_case.id, buffer);

    std::optional<RaisedValue> raised;
    std::optional<std::string> skipped;
    std::optional<Duration> exec_time;
    {
        std::optional<capture::CaptureScope> scope(std::in_place, buffer);
        std::optional<CaseThreadLink> threads(std::in_place, thread_failures);
        auto start = std::chrono::steady_clock::now();
        auto elapsed = [&] {
            if (settings.timing)
                exec_time = std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start);
        };
        auto report_thread_end = [&] {
            write_failure_text(thread_end_message, case_location(descriptor));
            elapsed();
            CaseOutcome outcome = outcome_for(
                descriptor,
                with_thread_failures(RaisedValue{std::string(thread_end_message), {}}, thread_failures->settle()));
            send(CaseReport{run_case.id, run_case.descriptor, std::move(outcome), exec_time,
                            buffer ? buffer->take() : ""});
        };
        try {
            // A thread ended without unwinding never comes back here: what the
            // unwinding would release is released by the watch.
            platform::ThreadEndWatch watch([&] {
                report_thread_end();
                threads.reset();
                scope.reset();
                kept.reset();
                identity.reset();
                running.reset();
            });
            raised = call_entry(descriptor, nullptr, skipped);
        } catch (platform::ThreadEndUnwind&) {
            report_thread_end();
            throw;
        }
        elapsed();
    }
    raised = with_thread_failures(std::move(raised), thread_failures->settle());

    // A skipped case is ignored whatever it was expected to do, and reported
    // as one that did not run is, without a time; unless a thread it started
    // failed, as failed checks before a skip fail the case.
    if (raised) skipped.reset();
    if (skipped) {
        send(CaseReport{run_case.id, run_case.descriptor, Ignored{std::move(skipped)}, std::nullopt,
                        buffer ? buffer->take() : ""});
        return;
    }
    CaseOutcome outcome = outcome_for(descriptor, raised);
    if (std::holds_alternative<Passed>(outcome) && settings.timing && settings.timing->enforce && exec_time &&
        is_critical_time(*settings.timing, descriptor.kind, *exec_time)) {
        outcome = TimeLimitExceeded{};
    }
    send(CaseReport{run_case.id, run_case.descriptor, std::move(outcome), exec_time, buffer ? buffer->take() : ""});
}

CaseReport run_benchmark(const RunCase& run_case, const CaseRunSettings& settings) {
    const CaseDescriptor& descriptor = *run_case.descriptor;
    auto buffer = settings.capture_output ? std::make_shared<capture::CaptureBuffer>() : nullptr;
    Bencher bencher(Bencher::Mode::Measure);
    RunningCaseMark running(descriptor.name);
    auto thread_failures = std::make_shared<StartedThreadFailures>(descriptor.name, case_location(descriptor));
    capture::ThreadCaseScope identity(run_case.id + 1);
    std::optional<RaisedValue> raised;
    std::optional<std::string> skipped;
    {
        capture::CaptureScope scope(buffer);
        CaseThreadLink threads(thread_failures);
        raised = call_entry(descriptor, &bencher, skipped);
    }
    raised = with_thread_failures(std::move(raised), thread_failures->settle());
    if (raised) skipped.reset();
    CaseOutcome outcome = Failed{};
    if (skipped) {
        outcome = Ignored{std::move(skipped)};
    } else if (!raised) {
        outcome = Measured{bencher.samples().value_or(BenchSamples{})};
    }
    return CaseReport{run_case.id, run_case.descriptor, std::move(outcome), std::nullopt, buffer ? buffer->take() : ""};
}

CaseReport ignored_report(const RunCase& run_case) {
    return CaseReport{run_case.id, run_case.descriptor, Ignored{}, std::nullopt, ""};
}

}  // namespace runner::engine
