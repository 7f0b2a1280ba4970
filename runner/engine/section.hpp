#pragma once

// One RUNNER_SECTION of a case (runner/runner.hpp): the part of a body that
// only the runs taking its path enter.

namespace runner::engine {

class SectionRuns;

// Entered when the case's current run takes this section's path; leaves it
// when it goes out of scope, also on a failure's way out.
class Section {
public:
    explicit Section(const char* name);
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
    ~Section();

    explicit operator bool() const { return entered_; }

private:
    SectionRuns* runs_;
    bool entered_;
    int uncaught_;
};

}  // namespace runner::engine
