#pragma once

#include <string>
#include <vector>

namespace runner::engine {

// Collects the failures of non-fatal checks (record_failure) made on the
// calling thread while it lives: the case runner makes one around each case.
class RecordedFailures {
public:
    RecordedFailures();
    RecordedFailures(const RecordedFailures&) = delete;
    RecordedFailures& operator=(const RecordedFailures&) = delete;
    ~RecordedFailures();

    void add(std::string message);

    // The messages in the order they were recorded.
    const std::vector<std::string>& messages() const { return messages_; }

    // The collection of the calling thread, or null.
    static RecordedFailures* current();

private:
    RecordedFailures* outer_;
    std::vector<std::string> messages_;
};

}  // namespace runner::engine
