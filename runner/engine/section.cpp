/*
 * Decides which nested sections a run of a case enters, so that repeated runs cover the paths one
 * by one. The nodes, keyed by path, last across runs; the stacks of open keys, names and entered
 * flags belong to the current run and grow and shrink together. A Section asks to enter when made
 * and reports leaving when destroyed, between start_run and finish_run, after which more() reads
 * the root's state.
 */
#include "runner/engine/section.hpp"

#include <algorithm>
#include <exception>

#include "runner/engine/section_runs.hpp"

namespace runner::engine {
namespace {

thread_local SectionRuns* current_runs = nullptr;

// Keeps the keys of sections of one name under two parents apart.
constexpr char key_separator = '\x1f';

}  // namespace

SectionRuns::SectionRuns() : outer_(current_runs) { current_runs = this; }

SectionRuns::~SectionRuns() { current_runs = outer_; }

SectionRuns* SectionRuns::current() { return current_runs; }

void SectionRuns::start_run() {
    keys_.assign(1, std::string());
    names_.clear();
    entered_.assign(1, false);
    unwound_ = false;
}

void SectionRuns::finish_run(bool failed) {
    while (!keys_.empty()) leave_node(failed);
}

bool SectionRuns::more() const {
    auto root = nodes_.find(std::string());
    return root != nodes_.end() && !root->second.done;
}

bool SectionRuns::enter(const char* name) {
    if (keys_.empty()) return false;
    const std::string key = keys_.back() + key_separator + name;
    auto& siblings = nodes_[keys_.back()].children;
    if (std::find(siblings.begin(), siblings.end(), key) == siblings.end()) siblings.push_back(key);
    // One child is entered per level and run. With siblings a and b, the first run enters a and
    // refuses b; once a is done, the next run enters b.
    if (nodes_[key].done || entered_.back()) return false;
    entered_.back() = true;
    keys_.push_back(key);
    names_.emplace_back(name);
    entered_.push_back(false);
    return true;
}

void SectionRuns::leave(bool unwinding) {
    // The case's own node is left by finish_run.
    if (keys_.size() > 1) leave_node(unwinding);
}

void SectionRuns::leave_node(bool unwinding) {
    Node& node = nodes_[keys_.back()];
    if (!unwinding) node.listed = true;
    const bool children_done = std::all_of(node.children.begin(), node.children.end(),
                                           [this](const std::string& child) { return nodes_[child].done; });
    // The failure ends the path where it happened; the sections around it
    // may hold paths that this run did not reach.
    if (unwinding && !unwound_) {
        node.done = true;
        unwound_ = true;
    } else {
        node.done = node.listed && children_done;
    }
    keys_.pop_back();
    if (!names_.empty()) names_.pop_back();
    entered_.pop_back();
}

std::string SectionRuns::path_line() {
    if (current_runs == nullptr || current_runs->names_.empty()) return {};
    std::string line = "\nin section ";
    for (std::size_t at = 0; at < current_runs->names_.size(); ++at)
        line += (at == 0 ? "\"" : " / \"") + current_runs->names_[at] + "\"";
    return line;
}

Section::Section(const char* name)
    : runs_(SectionRuns::current()),
      entered_(runs_ == nullptr || runs_->enter(name)),
      uncaught_(std::uncaught_exceptions()) {}

Section::~Section() {
    // Compared with the count at construction, not with zero: a section opened by a destructor
    // during unwinding, which then ends normally, is not taken for a failed one.
    if (entered_ && runs_ != nullptr) runs_->leave(std::uncaught_exceptions() > uncaught_);
}

}  // namespace runner::engine
