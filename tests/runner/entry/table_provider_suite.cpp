// A suite whose table comes from a provider. Its one case is named after
// what the provider was asked for and how often ("asked for a run, call 1");
// with TABLE_PROVIDER_FAILS set, the provider gives that text and the same
// words as its message instead of a table.

#include <cstdlib>
#include <string>
#include <vector>

#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

namespace {

runner::Result<std::vector<runner::CaseDescriptor>, std::string> provide(runner::TableUse use) {
    static int calls = 0;
    const std::string asked = std::string("asked for a ") + (use == runner::TableUse::Listing ? "listing" : "run") +
                              ", call " + std::to_string(++calls);
    if (const char* failure = std::getenv("TABLE_PROVIDER_FAILS")) return runner::Err{failure + (" (" + asked + ")")};
    runner::CaseDescriptor named;
    named.name = asked;
    named.kind = runner::CaseKind::Unit;
    named.entry = runner::CaseEntry::plain_case([] { return runner::EntryResult{}; });
    return std::vector<runner::CaseDescriptor>{named};
}

}  // namespace

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), provide);
    return 0;
}
