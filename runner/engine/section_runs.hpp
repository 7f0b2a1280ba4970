#pragma once

#include <map>
#include <string>
#include <vector>

namespace runner::engine {

// The runs of one case through its sections: each run enters, at each level,
// the first section whose paths are not all done, and the case runs again
// while any is left. A section is done once it was left with every child
// section seen in it done, or at once when a failure ended its path in it.
// One per running case, installed for the thread while it lives.
class SectionRuns {
public:
    SectionRuns();
    SectionRuns(const SectionRuns&) = delete;
    SectionRuns& operator=(const SectionRuns&) = delete;
    ~SectionRuns();

    // The runs of the case running on this thread, or null.
    static SectionRuns* current();

    void start_run();
    // Ends a run; `failed` when a failure ended it.
    void finish_run(bool failed);
    // Whether a path is left for another run.
    bool more() const;

    bool enter(const char* name);
    void leave(bool unwinding);

    // "\nin section \"a\" / \"b\"" for the sections the thread's running case
    // is in, or nothing outside any.
    static std::string path_line();

private:
    struct Node {
        std::vector<std::string> children;
        bool listed = false;  // left once other than by a failure: its children are all known
        bool done = false;
    };
    void leave_node(bool unwinding);

    std::map<std::string, Node> nodes_;
    std::vector<std::string> keys_;   // the open sections' keys, the case's own first
    std::vector<std::string> names_;  // the open sections' names
    std::vector<bool> entered_;       // per open section: a child was entered in this run
    bool unwound_ = false;            // a failure's way out has left a section in this run
    SectionRuns* outer_;
};

}  // namespace runner::engine
