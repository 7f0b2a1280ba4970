// A suite whose case names are hard to carry through CTest: characters that CMake lists,
// bracket arguments, option parsing or the "NAME: KIND" listing line treat specially. The
// discovery checks compare what CTest registers with this suite's own listing.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include "runner/bench.hpp"
#include "runner/run_suite.hpp"

namespace {

runner::EntryResult passes() { return {}; }

// Fails only when the environment asks for it, so that the checks can show a failing case
// reaching CTest as a failure while the project's own ctest run stays green.
runner::EntryResult fails_when_asked() {
    if (std::getenv("RUNNER_DISCOVERY_FIXTURE_FAIL") != nullptr) runner::fail_case("asked to fail");
    return {};
}

runner::CaseDescriptor plain_case(std::string name, runner::EntryResult (*body)()) {
    runner::CaseDescriptor descriptor;
    descriptor.name = std::move(name);
    descriptor.source_file = "tests/runner/discovery/discovery_fixture.cpp";
    descriptor.kind = runner::CaseKind::Unit;
    descriptor.entry = runner::CaseEntry::plain_case(body);
    return descriptor;
}

runner::CaseDescriptor ignored_case(std::string name) {
    runner::CaseDescriptor descriptor = plain_case(std::move(name), passes);
    descriptor.ignore = true;
    return descriptor;
}

runner::CaseDescriptor benchmark_case(std::string name) {
    runner::CaseDescriptor descriptor = plain_case(std::move(name), passes);
    descriptor.entry =
        runner::CaseEntry::benchmark_case([](runner::Bencher& bencher) { bencher.iter([] { return 1 + 1; }); });
    return descriptor;
}

std::vector<runner::CaseDescriptor> case_table() {
    std::vector<runner::CaseDescriptor> table;
    for (const char* name : {
             "plain",
             "plain suffix",          // "plain" is a substring: only --exact keeps them apart
             "-leading dash",         // read as an option without "--"
             "--list",                // an option name, as a whole
             "--",                    // ends option scanning itself
             "semi;colon",            // CMake list separator
             "trailing backslash\\",  // escapes the list separator that follows it
             "comma, separated",
             "[unbalanced open",  // brackets stop CMake lists from splitting
             "unbalanced close]",
             "[balanced] brackets",
             "]=] bracket argument end",
             "name: with colon",  // the listing line is split at its last ": "
             "looks like a kind: test",
             "ends in a colon:",
             "  spaces around  ",
             "percent %3B %25 text",  // survives any percent-encoding in between
             "dollar ${NAME} $<CONFIG> @AT@",
             "quotes \" and '",
             "hash # sign",
             "tab\there",
             "non-ASCII \xc3\xa9t\xc3\xa9",
             "PROPERTIES",  // the keyword that ends set_tests_properties' names
         })
        table.push_back(plain_case(name, passes));
    table.push_back(plain_case("fails when asked", fails_when_asked));
    table.push_back(ignored_case("ignored [with; awkward] name"));
    table.push_back(ignored_case("ignored plain"));
    table.push_back(benchmark_case("benchmark: measured"));
    // Those of declared_discovery_cases.cpp.
    const std::vector<runner::CaseDescriptor>& declared = runner::registered_cases();
    table.insert(table.end(), declared.begin(), declared.end());
    // The runner relies on a table sorted by name.
    std::sort(table.begin(), table.end(),
              [](const runner::CaseDescriptor& a, const runner::CaseDescriptor& b) { return a.name < b.name; });
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), case_table());
    return 0;
}
