#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace runner::engine {

// Collects the failures of non-fatal checks (record_failure) made on the
// calling thread while it lives: the case runner makes one around each case.
// Threads the case starts may record into it too, through a Remote.
class RecordedFailures {
public:
    // Records into a collection from any thread, and may outlive it: what
    // it records once the collection has gone reaches nothing.
    class Remote {
    public:
        // False once the collection has gone.
        bool add(std::string message) const;
        // As the collection's case_location.
        const std::string& case_location() const;

    private:
        friend class RecordedFailures;
        struct State;
        explicit Remote(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    // `case_location` ("file:line:col") is where the case is declared: the
    // position shown for a failure that comes with none of its own.
    explicit RecordedFailures(std::string case_location = {});
    RecordedFailures(const RecordedFailures&) = delete;
    RecordedFailures& operator=(const RecordedFailures&) = delete;
    ~RecordedFailures();

    void add(std::string message);

    // The messages in the order they were recorded.
    std::vector<std::string> messages() const;

    // The messages, as the case ends: from now on the threads it started
    // record nothing here (Remote::add is false), so that none is told its
    // failure counted after the case's outcome was settled.
    std::vector<std::string> finish();

    const std::string& case_location() const;

    Remote remote() const { return Remote(state_); }

    // The collection of the calling thread, or null.
    static RecordedFailures* current();

private:
    RecordedFailures* outer_;
    std::shared_ptr<Remote::State> state_;
};

}  // namespace runner::engine
