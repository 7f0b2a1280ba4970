// A suite built against the installed runner: one passing case, one ignored case.
#include <string>
#include <utility>
#include <vector>
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

namespace {

// Fields not set here keep the descriptor's defaults, so a caller changes the returned value for
// anything special.
template <class Body>
runner::CaseDescriptor plain_case(std::string name, Body body) {
    runner::CaseDescriptor descriptor;
    descriptor.name = std::move(name);
    descriptor.source_file = "consumer_suite.cpp";
    descriptor.kind = runner::CaseKind::Unit;
    descriptor.entry = runner::CaseEntry::plain_case(std::move(body));
    return descriptor;
}

std::vector<runner::CaseDescriptor> case_table() {
    std::vector<runner::CaseDescriptor> table;
    // 2 + 2 equals 4, so the check holds and the empty result reports a pass.
    table.push_back(plain_case("adds", [] {
        runner::assert_equal(2 + 2, 4);
        return runner::EntryResult{};
    }));
    runner::CaseDescriptor ignored = plain_case("needs a network", [] {
        runner::fail_case("an ignored case must not run");
        return runner::EntryResult{};
    });
    // Set before the move below, because the table receives the descriptor as it stands then.
    ignored.ignore = true;
    table.push_back(std::move(ignored));
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    // Status 0 is reached only once run_suite returns.
    runner::run_suite(runner::arguments_of(argc, argv), case_table());
    return 0;
}
