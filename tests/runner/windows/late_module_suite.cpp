// A case that loads a DLL after the run has started and has it print and
// start a thread: both writes belong to the case.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <vector>

#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

namespace {

runner::EntryResult loads_a_module_that_prints() {
    HMODULE module = ::LoadLibraryW(L"late_module.dll");
    if (module == nullptr) throw std::string("late_module.dll could not be loaded");
    auto print =
        reinterpret_cast<int (*)()>(reinterpret_cast<void*>(::GetProcAddress(module, "print_from_late_module")));
    if (print == nullptr || print() != 0) throw std::string("print_from_late_module failed");
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<runner::CaseDescriptor> cases{
        runner::CaseDescriptor{.name = "loads_a_module_that_prints",
                               .source_file = "tests/runner/windows/late_module_suite.cpp",
                               .start_line = 1,
                               .start_col = 1,
                               .entry = runner::CaseEntry::plain_case(loads_a_module_that_prints)}};
    runner::run_suite(runner::arguments_of(argc, argv), std::move(cases));
    return 0;
}
