// A suite built against the installed runner, with its own main and only the
// documented headers and names: one passing case, one ignored case, and one
// that holds an input/output error as the golden functions return it, handed
// over by a table provider.
#include <string>
#include <utility>
#include <vector>
#include "runner/io_error.hpp"
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"
#include "runner/vocabulary/result.hpp"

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

runner::Result<std::vector<runner::CaseDescriptor>, std::string> case_table(runner::TableUse) {
    std::vector<runner::CaseDescriptor> table;
    table.push_back(plain_case("needs a network", [] {
        runner::fail_case("an ignored case must not run");
        return runner::EntryResult{};
    }));
    table.back().ignore = true;
    table.push_back(plain_case("adds", [] {
        runner::assert_equal(2 + 2, 4);
        return runner::EntryResult{};
    }));
    table.push_back(plain_case("an io error shows its message", [] {
        runner::Result<int, runner::IoError> missing =
            runner::Err{runner::IoError::custom(runner::IoErrorKind::NotFound, "no such table")};
        runner::assert_equal(missing.error().kind, runner::IoErrorKind::NotFound);
        runner::assert_equal(display_text(missing.error()), std::string("no such table"));
        return runner::EntryResult{};
    }));
    runner::sort_by_name(table);
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), case_table);
    return 0;
}
