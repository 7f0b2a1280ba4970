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

namespace {

// A body that returns a failure message shows it as a program shows its error
// before it ends with a failure: "Error: " and the message as a line on
// standard error, which is the case's captured output while capture is on.
EntryResult shown_result(EntryResult result) {
    if (result) {
        // One write, so that the line stays whole among other threads' writes.
        const std::string line = "Error: " + *result + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    return result;
}

}  // namespace

Ignore IgnoreMaker::operator()() const { return {}; }

Ignore IgnoreMaker::operator()(std::string message) const { return {true, std::move(message)}; }

PanicExpectation ShouldPanicMaker::operator()() const { return PanicExpectation::expected(); }

PanicExpectation ShouldPanicMaker::operator()(std::string required_text) const {
    return PanicExpectation::expected_with(std::move(required_text));
}

void apply_attribute(CaseDescriptor& descriptor, const Ignore& attribute) {
    descriptor.ignore = true;
    if (attribute.has_message) descriptor.ignore_message = attribute.message;
}

void apply_attribute(CaseDescriptor& descriptor, const PanicExpectation& expectation) {
    descriptor.should_panic = expectation;
}

void apply_attribute(CaseDescriptor& descriptor, CaseKind kind) { descriptor.kind = kind; }

Suite SuiteMaker::operator()(std::string name) const { return {std::move(name)}; }

// Attributes are applied once the descriptor has its own name.
void apply_attribute(CaseDescriptor& descriptor, const Suite& membership) {
    descriptor.name = membership.name + "::" + descriptor.name;
}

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

// The `index`th of the comma-separated types in `written`, as the
// preprocessor wrote them, without the spaces around it; commas inside
// brackets (std::map<int, long>, a call in a template argument) separate no types.
std::string_view written_type(std::string_view written, std::size_t index) {
    std::size_t depth = 0, start = 0, found = 0;
    for (std::size_t at = 0; at <= written.size(); ++at) {
        const char c = at < written.size() ? written[at] : ',';
        if (c == '<' || c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if ((c == '>' || c == ')' || c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            if (found++ == index) {
                std::string_view type = written.substr(start, at - start);
                while (!type.empty() && type.front() == ' ') type.remove_prefix(1);
                while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
                return type;
            }
            start = at + 1;
        }
    }
    return {};
}

CaseEntry entry_of(const CaseBody& body) {
    switch (body.form) {
        case BodyForm::ReturnsNothing:
            return CaseEntry::plain_case([run = body.function]() -> EntryResult {
                run();
                return std::nullopt;
            });
        case BodyForm::ReturnsStatus:
            return CaseEntry::plain_case(
                [run = reinterpret_cast<int (*)()>(body.function)] { return termination_result(run()); });
        case BodyForm::ReturnsMessage:
            return CaseEntry::plain_case(
                [run = reinterpret_cast<EntryResult (*)()>(body.function)] { return shown_result(run()); });
        case BodyForm::Benchmark: break;
    }
    return CaseEntry::benchmark_case(reinterpret_cast<void (*)(Bencher&)>(body.function));
}

// Calls a table case's body on a row's value through its run_row, whose
// result is `Result`.
template <class Result>
Result call_row(const RowBody& body, const void* value) {
    return reinterpret_cast<Result (*)(void (*)(), const void*)>(body.run)(body.body, value);
}

EntryResult run_row_body(const RowBody& body, const void* value) {
    switch (body.form) {
        case BodyForm::ReturnsNothing: call_row<void>(body, value); return std::nullopt;
        case BodyForm::ReturnsStatus: return termination_result(call_row<int>(body, value));
        case BodyForm::ReturnsMessage: return shown_result(call_row<EntryResult>(body, value));
        case BodyForm::Benchmark: break;
    }
    // row_body never makes one: a table's body takes a row, a benchmark's a Bencher.
    return "a table case's body cannot be a benchmark's";
}

}  // namespace

void register_declared_case(const CaseDeclaration& declaration, CaseBody body, AttributeSetter set,
                            const void* attributes) {
    CaseDescriptor descriptor = declared_case(declaration);
    if (set != nullptr) set(descriptor, attributes);
    descriptor.entry = entry_of(body);
    table().push_back(std::move(descriptor));
}

CaseRegistration::CaseRegistration(const CaseDeclaration& declaration, CaseBody body) {
    register_declared_case(declaration, body, nullptr, nullptr);
}

void register_template_case(const CaseDeclaration& declaration, const char* written_types, std::size_t index,
                            CaseBody body) {
    CaseDescriptor descriptor = declared_case(declaration);
    descriptor.name += "::<" + std::string(written_type(written_types, index)) + ">";
    descriptor.entry = entry_of(body);
    table().push_back(std::move(descriptor));
}

void register_row_case(std::string_view case_name, std::string_view row_name, const SourceLocation& where,
                       std::size_t macro_length, std::size_t written_name_length, RowBody body, RowValueCopy value,
                       AttributeSetter set, const void* attributes) {
    CaseDescriptor descriptor = declared_row(case_name, row_name, where, macro_length, written_name_length);
    set(descriptor, attributes);
    std::shared_ptr<const void> shared(value.copy(value.value), value.destroy);
    descriptor.entry = CaseEntry::plain_case([body, shared] { return run_row_body(body, shared.get()); });
    table().push_back(std::move(descriptor));
}

const std::vector<CaseDescriptor>& registered_cases() {
    std::vector<CaseDescriptor>& cases = table();
    // Registration order follows link order, which must not matter.
    sort_by_name(cases);
    auto duplicate = std::adjacent_find(
        cases.begin(), cases.end(), [](const CaseDescriptor& a, const CaseDescriptor& b) { return a.name == b.name; });
    if (duplicate != cases.end()) {
        (void)platform::write_stderr("error: two cases are named `" + duplicate->name + "`: one at " +
                                     position_text(*duplicate) + ", one at " + position_text(*(duplicate + 1)) + "\n");
        exit_flushed(failure_status);
    }
    return cases;
}

}  // namespace runner::engine
