// A suite whose table comes from a provider, which says on standard error what
// it was asked for. With TABLE_PROVIDER_FAILS set it gives the variable's
// value as its message instead of a table.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

namespace {

runner::Result<std::vector<runner::CaseDescriptor>, std::string> provide(runner::TableUse use) {
    std::fprintf(stderr, "provider asked for a %s\n", use == runner::TableUse::Listing ? "listing" : "run");
    if (const char* failure = std::getenv("TABLE_PROVIDER_FAILS")) return runner::Err{std::string(failure)};
    runner::CaseDescriptor passes;
    passes.name = "passes";
    passes.kind = runner::CaseKind::Unit;
    passes.entry = runner::CaseEntry::plain_case([] { return runner::EntryResult{}; });
    return std::vector<runner::CaseDescriptor>{passes};
}

}  // namespace

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), provide);
    return 0;
}
