#pragma once

#include <string>
#include <vector>

namespace runner::engine {

// Collects the failures of non-fatal checks (record_failure) made on the
// calling thread while it lives: the case runner makes one around each case.
// The threads the case starts record theirs elsewhere (StartedThreadFailures).
class RecordedFailures {
public:
    // `case_location` ("file:line:col") is where the case is declared: the
    // position shown for a failure that comes with none of its own.
    explicit RecordedFailures(std::string case_location = {});
    RecordedFailures(const RecordedFailures&) = delete;
    RecordedFailures& operator=(const RecordedFailures&) = delete;
    ~RecordedFailures();

    void add(std::string message);

    // The messages in the order they were recorded.
    const std::vector<std::string>& messages() const { return messages_; }

    const std::string& case_location() const { return case_location_; }

    // The collection of the calling thread, or null.
    static RecordedFailures* current();

private:
    RecordedFailures* outer_;
    const std::string case_location_;
    std::vector<std::string> messages_;
};

}  // namespace runner::engine
