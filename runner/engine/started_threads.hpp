#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace runner::engine {

// The failures of checks made on the threads a case starts, and on the
// threads those start in turn, recorded against that case. A started thread
// cannot be waited for (it may never end), so a failure that arrives once the
// case's result is settled is not lost either: it is written on standard
// error and fails the run (late_thread_failure_seen).
class StartedThreadFailures {
public:
    // `case_location` ("file:line:col") is where the case is declared: the
    // position shown for a failure that comes with none of its own.
    explicit StartedThreadFailures(std::string case_name, std::string case_location = {});

    const std::string& case_location() const { return case_location_; }

    // A failure on a started thread whose failure text, naming `location`, is
    // written already.
    void add(std::string message, const std::string& location);

    // The case's result is being settled: gives the failures recorded so
    // far, in the order they were made; later ones are late.
    std::vector<std::string> settle();

private:
    const std::string case_name_;
    const std::string case_location_;
    std::mutex mutex_;
    bool settled_ = false;
    std::vector<std::string> messages_;
};

// While alive, the calling thread runs the case that `failures` belongs to:
// every thread it starts from now on, however it starts it, records its
// failures there, and a failure that ends such a thread's own function with
// a raised failure ends that thread only (the function returns).
class CaseThreadLink {
public:
    explicit CaseThreadLink(std::shared_ptr<StartedThreadFailures> failures);
    ~CaseThreadLink();
    CaseThreadLink(const CaseThreadLink&) = delete;
    CaseThreadLink& operator=(const CaseThreadLink&) = delete;

private:
    const void* link_;
    const void* outer_;
};

// The failures of the case that started the calling thread (directly or
// through threads of its own), or null: on the case's own thread too, and on
// threads that belong to no case.
std::shared_ptr<StartedThreadFailures> case_of_started_thread();

// On a thread a running case started, records a failure (its text already
// written, naming `location`) against that case and returns true; false on
// every other thread, the case's own included.
bool record_on_started_thread(std::string message, const std::string& location);

// Whether a started thread failed after its case's result was settled.
bool late_thread_failure_seen();

// The line written on standard error for such a failure.
std::string late_thread_failure_line(const std::string& case_name, const std::string& message,
                                     const std::string& location);

}  // namespace runner::engine
