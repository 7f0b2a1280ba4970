#include "runner/engine/case_registration.hpp"

#include <filesystem>
#include <algorithm>

#include "runner/engine/failure_text.hpp"
#include "runner/engine/fatal_failure.hpp"
#include "runner/platform/console.hpp"

namespace runner::engine {
namespace {

// Filled while the program starts, before main; a function-local static so
// that registrations in other files never meet it unconstructed.
std::vector<CaseDescriptor>& registry() {
    static std::vector<CaseDescriptor> cases;
    return cases;
}

std::string position_text(const CaseDescriptor& descriptor) {
    return location_text(descriptor.source_file, descriptor.start_line, descriptor.start_col);
}

}  // namespace

EntryResult termination_result(int status) {
    if (status == 0) return std::nullopt;
    return "the test returned a termination value with a non-zero status code (" + std::to_string(status) +
           ") which indicates a failure";
}

void apply_attribute(CaseDescriptor& descriptor, const Ignore& ignore) {
    descriptor.ignore = true;
    descriptor.ignore_message = ignore.message;
}

void apply_attribute(CaseDescriptor& descriptor, const PanicExpectation& expectation) {
    descriptor.should_panic = expectation;
}

void apply_attribute(CaseDescriptor& descriptor, CaseKind kind) { descriptor.kind = kind; }

CaseDescriptor declared_case(const CaseDeclaration& declaration) {
    // The macro's position is that of its name; the case's name stands after
    // the macro's name and its opening parenthesis.
    const std::uint64_t name_column = declaration.where.column() + declaration.macro_length + 1;
    CaseDescriptor descriptor;
    descriptor.name = std::string(declaration.name);
    // Shown with the build platform's separator, as failure positions are.
    descriptor.source_file = std::filesystem::path(declaration.where.file_name()).make_preferred().string();
    descriptor.start_line = declaration.where.line();
    descriptor.start_col = name_column;
    descriptor.end_line = declaration.where.line();
    descriptor.end_col = name_column + declaration.name.size();
    descriptor.kind = CaseKind::Unit;
    return descriptor;
}

void register_case(CaseDescriptor descriptor) { registry().push_back(std::move(descriptor)); }

std::vector<CaseDescriptor> registered_cases() {
    std::vector<CaseDescriptor> cases = registry();
    // Registration order follows link order, which must not matter.
    std::stable_sort(cases.begin(), cases.end(),
                     [](const CaseDescriptor& a, const CaseDescriptor& b) { return a.name < b.name; });
    auto duplicate = std::adjacent_find(cases.begin(), cases.end(), [](const CaseDescriptor& a, const CaseDescriptor& b) {
        return a.name == b.name;
    });
    if (duplicate != cases.end()) {
        (void)platform::write_stderr("error: two cases are named `" + duplicate->name + "`: one at " +
                                     position_text(*duplicate) + ", one at " + position_text(*(duplicate + 1)) + "\n");
        exit_flushed(failure_status);
    }
    return cases;
}

}  // namespace runner::engine
