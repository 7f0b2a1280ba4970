#include "runner/engine/case_registration.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>

#include "runner/engine/case_descriptor.hpp"

#include "runner/engine/failure_text.hpp"
#include "runner/engine/fatal_failure.hpp"
#include "runner/platform/console.hpp"

namespace runner::engine {
namespace {

// Filled while the program starts, before main; a function-local static so
// that registrations in other files never meet it unconstructed.
std::vector<CaseDescriptor>& table() {
    static std::vector<CaseDescriptor> cases;
    return cases;
}

std::string position_text(const CaseDescriptor& descriptor) {
    return location_text(descriptor.source_file, descriptor.start_line, descriptor.start_col);
}

// Shown with the build platform's separator, as failure positions are.
std::string source_file_text(const char* file_name) {
    std::string text(file_name);
    std::replace(text.begin(), text.end(), '/', static_cast<char>(std::filesystem::path::preferred_separator));
    return text;
}

}  // namespace

// A stable sort of the rows themselves would hold them all once more in its
// buffer; the order is worked out on indices instead and then applied by
// moving each row once along its cycle.
void sort_by_name(std::vector<CaseDescriptor>& rows) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rows[a].name < rows[b].name; });
    // order[i] is the row that belongs at i; a place is marked done by order[i] == i.
    for (std::size_t start = 0; start < rows.size(); ++start) {
        if (order[start] == start) continue;
        CaseDescriptor held = std::move(rows[start]);
        std::size_t place = start;
        while (order[place] != start) {
            const std::size_t from = order[place];
            rows[place] = std::move(rows[from]);
            order[place] = place;
            place = from;
        }
        rows[place] = std::move(held);
        order[place] = place;
    }
}

EntryResult termination_result(int status) {
    if (status == 0) return std::nullopt;
    return "the test returned a termination value with a non-zero status code (" + std::to_string(status) +
           ") which indicates a failure";
}

EntryResult shown_result(EntryResult result) {
    if (result) write_returned_message(*result);
    return result;
}

void write_returned_message(std::string_view message) {
    // One write, so that the line stays whole among other threads' writes.
    const std::string line = "Error: " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void apply_attribute(CaseDescriptor& descriptor, const Ignore& attribute) {
    descriptor.ignore = true;
    descriptor.ignore_message = attribute.message;
}

void apply_attribute(CaseDescriptor& descriptor, const PanicExpectation& expectation) {
    descriptor.should_panic = expectation;
}

void apply_attribute(CaseDescriptor& descriptor, CaseKind kind) { descriptor.kind = kind; }

namespace {

// A descriptor for the declared case, with its position and no entry yet.
CaseDescriptor declared_case(const CaseDeclaration& declaration) {
    // The macro's position is that of its name; the case's name stands after
    // the macro's name and its opening parenthesis.
    const std::uint64_t name_column = declaration.column + declaration.macro_length + 1;
    CaseDescriptor descriptor;
    descriptor.name = std::string(declaration.name);
    descriptor.source_file = source_file_text(declaration.file);
    descriptor.start_line = declaration.line;
    descriptor.start_col = name_column;
    descriptor.end_line = declaration.line;
    descriptor.end_col = name_column + declaration.name.size();
    descriptor.kind = CaseKind::Unit;
    return descriptor;
}

// A descriptor for one row of the table case `case_name`: named
// "<case_name>::<row name>", at the position of the row's name.
CaseDescriptor declared_row(std::string_view case_name, std::string_view row_name, const SourceLocation& where,
                            std::size_t macro_length, std::size_t written_name_length) {
    // As for a case: the row's name follows the macro's name and its opening parenthesis.
    const std::uint64_t name_column = where.column() + macro_length + 1;
    CaseDescriptor descriptor;
    descriptor.name = std::string(case_name) + "::" + std::string(row_name);
    descriptor.source_file = source_file_text(where.file_name());
    descriptor.start_line = where.line();
    descriptor.start_col = name_column;
    descriptor.end_line = where.line();
    descriptor.end_col = name_column + written_name_length;
    descriptor.kind = CaseKind::Unit;
    return descriptor;
}

CaseEntry entry_of(const CaseBody& body) {
    if (body.returns_nothing != nullptr) {
        return CaseEntry::plain_case([run = body.returns_nothing]() -> EntryResult {
            run();
            return std::nullopt;
        });
    }
    if (body.returns_status != nullptr) {
        return CaseEntry::plain_case([run = body.returns_status] { return termination_result(run()); });
    }
    if (body.returns_message != nullptr) {
        return CaseEntry::plain_case([run = body.returns_message] { return shown_result(run()); });
    }
    return CaseEntry::benchmark_case(body.benchmark);
}

}  // namespace

void register_declared_case(const CaseDeclaration& declaration, CaseBody body, AttributeSetter set,
                            const void* attributes) {
    CaseDescriptor descriptor = declared_case(declaration);
    set(descriptor, attributes);
    descriptor.entry = entry_of(body);
    table().push_back(std::move(descriptor));
}

void register_row_case(std::string_view case_name, std::string_view row_name, const SourceLocation& where,
                       std::size_t macro_length, std::size_t written_name_length, RowBody body,
                       RowValueCopy value, AttributeSetter set, const void* attributes) {
    CaseDescriptor descriptor = declared_row(case_name, row_name, where, macro_length, written_name_length);
    set(descriptor, attributes);
    std::shared_ptr<const void> shared(value.copy(value.value), value.destroy);
    descriptor.entry = CaseEntry::plain_case([body, shared] { return body.run(body.body, shared.get()); });
    table().push_back(std::move(descriptor));
}

const std::vector<CaseDescriptor>& registered_cases() {
    std::vector<CaseDescriptor>& cases = table();
    // Registration order follows link order, which must not matter.
    sort_by_name(cases);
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
