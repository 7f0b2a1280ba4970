// The printing benchmark's cases on the runner: PRINT_CASES cases of each
// kind of printing, named after it ("printf::7"), and one case of 8 printing
// threads ("threads::0"); a filter picks the kind.

#include <string>
#include <vector>

#include "bench/print_work.hpp"
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

namespace {

using bench::Printing;

std::vector<runner::CaseDescriptor> printing_cases() {
    std::vector<runner::CaseDescriptor> cases;
    for (Printing kind : {Printing::Printf, Printing::Cout, Printing::Fwrite, Printing::Threads}) {
        for (int i = 0; i < bench::cases_of(kind); ++i) {
            cases.push_back(
                runner::CaseDescriptor{.name = std::string(bench::printing_name(kind)) + "::" + std::to_string(i),
                                       .source_file = "bench/print_suite.cpp",
                                       .start_line = 1,
                                       .start_col = 1,
                                       .entry = runner::CaseEntry::plain_case([kind]() -> runner::EntryResult {
                                           bench::print_one_case(kind);
                                           return std::nullopt;
                                       })});
        }
    }
    return cases;
}

}  // namespace

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), printing_cases());
    return 0;
}
