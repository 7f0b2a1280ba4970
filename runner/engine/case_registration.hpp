#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runner/engine/case_descriptor.hpp"
#include "runner/vocabulary/source_location.hpp"

namespace runner::engine {

// Attributes a case declaration may carry next to its name (RUNNER_CASE in
// runner/runner.hpp). A case kind (CaseKind::Integration, ...) is an attribute too.

// The case is skipped unless the run asks for ignored cases.
struct Ignore {
    std::optional<std::string> message;
};

// runner::ignore() or runner::ignore("reason"). A function object rather than
// two functions, so that `runner::ignore` written without its parentheses is a
// value of a type of its own, which the declaration refuses by name.
struct IgnoreMaker {
    Ignore operator()() const { return {}; }
    Ignore operator()(std::string message) const { return {std::move(message)}; }
};
inline constexpr IgnoreMaker ignore{};

// The case passes only by failing, and with `required_text` only when the
// failure's text contains it: runner::should_panic() or
// runner::should_panic("required text"), a function object as ignore is.
struct ShouldPanicMaker {
    PanicExpectation operator()() const { return PanicExpectation::expected(); }
    PanicExpectation operator()(std::string required_text) const {
        return PanicExpectation::expected_with(std::move(required_text));
    }
};
inline constexpr ShouldPanicMaker should_panic{};

// The body returns a termination status: 0 is success, anything else fails
// the case with a message naming the status.
struct ReturnsStatus {};
inline constexpr ReturnsStatus returns_status{};

// The body returns an EntryResult: nothing on success, else the failure message.
struct ReturnsMessage {};
inline constexpr ReturnsMessage returns_message{};

// Whether a value of type `Attribute` may follow a case's name.
template <class Attribute>
inline constexpr bool is_case_attribute =
    std::is_same_v<Attribute, Ignore> || std::is_same_v<Attribute, PanicExpectation> ||
    std::is_same_v<Attribute, CaseKind> || std::is_same_v<Attribute, ReturnsStatus> ||
    std::is_same_v<Attribute, ReturnsMessage>;

// Refuses, with a message that says what was meant, an attribute that is not
// one: it is the first thing a declaration instantiates, so that its message
// is the first error and not one about the calls that follow.
template <class Attribute>
struct CheckedAttribute {
    static_assert(!std::is_same_v<Attribute, IgnoreMaker>,
                  "runner::ignore is an attribute maker: write runner::ignore() or runner::ignore(\"reason\")");
    static_assert(!std::is_same_v<Attribute, ShouldPanicMaker>,
                  "runner::should_panic is an attribute maker: write runner::should_panic() or "
                  "runner::should_panic(\"required text\")");
    static_assert(!std::is_convertible_v<Attribute, std::string_view>,
                  "a text is not a case attribute: to give a reason write runner::ignore(\"...\"), "
                  "to require a failure's text runner::should_panic(\"...\")");
    static_assert(is_case_attribute<Attribute> || std::is_same_v<Attribute, IgnoreMaker> ||
                      std::is_same_v<Attribute, ShouldPanicMaker> || std::is_convertible_v<Attribute, std::string_view>,
                  "a case attribute must be runner::ignore(), runner::should_panic(), a runner::CaseKind, "
                  "runner::returns_status or runner::returns_message; to give a reason write "
                  "runner::ignore(\"...\")");
    using type = Attribute;
};

// The return type of a case body declared with `attributes`.
template <class... Attributes>
using CaseBodyResult =
    std::conditional_t<(std::is_same_v<Attributes, ReturnsStatus> || ...), int,
                       std::conditional_t<(std::is_same_v<Attributes, ReturnsMessage> || ...), EntryResult, void>>;

// Only named in decltype: the body's return type for the attributes given.
template <class... Attributes>
CaseBodyResult<typename CheckedAttribute<std::decay_t<Attributes>>::type...> case_body_result(const Attributes&...);

// Where a case is declared: its name and the position of the declaring
// macro, whose name is `macro_length` characters long; the case's name follows
// the macro's opening parenthesis.
struct CaseDeclaration {
    std::string_view name;
    const char* file;
    std::uint_least32_t line;
    std::uint_least32_t column;
    std::size_t macro_length;
};

// The line and column of a declaring macro, taken where the macro starts and
// carried in the type to the part of the declaration that knows the name.
template <std::uint_least32_t Line, std::uint_least32_t Column>
struct MacroSite {
    static constexpr std::uint_least32_t line = Line;
    static constexpr CaseDeclaration declaration(std::string_view name, const char* file, std::size_t macro_length) {
        return {name, file, Line, Column, macro_length};
    }
};

// The entry's answer to a termination status.
EntryResult termination_result(int status);

void apply_attribute(CaseDescriptor& descriptor, const Ignore& attribute);
void apply_attribute(CaseDescriptor& descriptor, const PanicExpectation& expectation);
void apply_attribute(CaseDescriptor& descriptor, CaseKind kind);
inline void apply_attribute(CaseDescriptor&, ReturnsStatus) {}
inline void apply_attribute(CaseDescriptor&, ReturnsMessage) {}

// A descriptor for the declared case, with its position and no entry yet.
CaseDescriptor declared_case(const CaseDeclaration& declaration);

// Adds `descriptor` to this executable's cases.
void register_case(CaseDescriptor descriptor);

inline CaseEntry entry_of(void (*body)()) {
    return CaseEntry::plain_case([body]() -> EntryResult {
        body();
        return std::nullopt;
    });
}
inline CaseEntry entry_of(int (*body)()) {
    return CaseEntry::plain_case([body] { return termination_result(body()); });
}
// A body that returns a failure message shows it as a program shows its error
// before it ends with a failure: "Error: " and the message as a line on
// standard error, which is the case's captured output while capture is on.
void write_returned_message(std::string_view message);

// The body's result, its message written first when it has one.
inline EntryResult shown_result(EntryResult result) {
    if (result) write_returned_message(*result);
    return result;
}

inline CaseEntry entry_of(EntryResult (*body)()) {
    return CaseEntry::plain_case([body] { return shown_result(body()); });
}
inline CaseEntry entry_of(void (*body)(Bencher&)) { return CaseEntry::benchmark_case(body); }

// Registers a case while the program starts; one per declaration.
struct CaseRegistration {
    template <class Body, class... Attributes>
    CaseRegistration(const CaseDeclaration& declaration, Body* body, const Attributes&... attributes) {
        // A benchmark's attributes are checked here, as it names no body result.
        static_assert(((sizeof(CheckedAttribute<std::decay_t<Attributes>>) > 0) && ...));
        CaseDescriptor descriptor = declared_case(declaration);
        (apply_attribute(descriptor, attributes), ...);
        descriptor.entry = entry_of(body);
        register_case(std::move(descriptor));
    }
};

// One row of a table case (RUNNER_TABLE_CASE and RUNNER_ROW in
// runner/runner.hpp): its name, the value its case's body gets, and where it is
// written: the position of the RUNNER_ROW macro, whose name is
// `macro_length` characters long, and the length of the row's name as written.
template <class Value>
struct TableRow {
    using value_type = Value;
    std::string name;
    Value value;
    SourceLocation where;
    std::size_t macro_length;
    std::size_t written_name_length;
};

template <class Value>
TableRow<Value> table_row(std::string name, SourceLocation where, std::size_t macro_length,
                          std::size_t written_name_length, Value value) {
    return {std::move(name), std::move(value), where, macro_length, written_name_length};
}

// The position of a RUNNER_ROW macro, whose name is `macro_length` characters
// long, taken before its arguments (see RUNNER_ROW).
struct RowSite {
    SourceLocation where;
    std::size_t macro_length;

    template <class Value>
    TableRow<Value> row(std::string name, std::size_t written_name_length, Value value) const {
        return table_row(std::move(name), where, macro_length, written_name_length, std::move(value));
    }
};

// The value type of a table's rows.
template <class Rows>
using RowValue = typename std::remove_cvref_t<decltype(*std::begin(std::declval<const Rows&>()))>::value_type;

// A descriptor for one row of the table case `case_name`: named
// "<case_name>::<row name>", at the position of the row's name.
CaseDescriptor declared_row(std::string_view case_name, std::string_view row_name, const SourceLocation& where,
                            std::size_t macro_length, std::size_t written_name_length);

template <class Value>
CaseEntry row_entry(void (*body)(const Value&), std::shared_ptr<const Value> value) {
    return CaseEntry::plain_case([body, value]() -> EntryResult {
        body(*value);
        return std::nullopt;
    });
}
template <class Value>
CaseEntry row_entry(int (*body)(const Value&), std::shared_ptr<const Value> value) {
    return CaseEntry::plain_case([body, value] { return termination_result(body(*value)); });
}
template <class Value>
CaseEntry row_entry(EntryResult (*body)(const Value&), std::shared_ptr<const Value> value) {
    return CaseEntry::plain_case([body, value] { return shown_result(body(*value)); });
}

// Registers one case per row of a table while the program starts; each row's
// value is copied once and shared by the case's runs.
struct TableRegistration {
    template <class Rows, class Body, class... Attributes>
    TableRegistration(std::string_view case_name, const Rows& rows, Body* body, const Attributes&... attributes) {
        for (const auto& row : rows) {
            CaseDescriptor descriptor =
                declared_row(case_name, row.name, row.where, row.macro_length, row.written_name_length);
            (apply_attribute(descriptor, attributes), ...);
            descriptor.entry = row_entry(body, std::make_shared<const RowValue<Rows>>(row.value));
            register_case(std::move(descriptor));
        }
    }
};

// Sorts `rows` by name (byte order) in place, keeping the order of rows with
// one name, without a second copy of the rows.
void sort_by_name(std::vector<CaseDescriptor>& rows);

// Every case registered in this executable, sorted by name. Two cases with
// one name end the process with status 101 and a message naming both positions.
// The table is the registry itself, sorted in place, so that a run refers to
// the one table rather than to a copy of it.
const std::vector<CaseDescriptor>& registered_cases();

}  // namespace runner::engine
