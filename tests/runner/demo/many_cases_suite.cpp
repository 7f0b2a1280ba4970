// Fixture for the terse line rule: groups of passing cases of known sizes,
// selected by name prefix, and a failure after three passes.

#include <cstdio>
#include <vector>
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

namespace {

runner::CaseDescriptor passing(std::string name) {
    runner::CaseDescriptor descriptor;
    descriptor.name = std::move(name);
    descriptor.entry = runner::CaseEntry::plain_case([] { return runner::EntryResult{}; });
    return descriptor;
}

void add_group(std::vector<runner::CaseDescriptor>& table, const char* prefix, int count) {
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%03d", prefix, i);
        table.push_back(passing(name));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<runner::CaseDescriptor> table;
    add_group(table, "eighty_seven_", 87);
    add_group(table, "eighty_six_", 86);
    add_group(table, "fail_after_three_", 3);
    runner::CaseDescriptor failing = passing("fail_after_three_x");
    failing.entry = runner::CaseEntry::plain_case([]() -> runner::EntryResult { RUNNER_FAIL("fourth case fails"); });
    table.push_back(failing);
    add_group(table, "one_seventy_five_", 175);
    runner::run_suite(runner::arguments_of(argc, argv), table);
    return 0;
}
