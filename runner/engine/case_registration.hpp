#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runner/engine/case_attributes.hpp"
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

// A body that returns a failure message shows it as a program shows its error
// before it ends with a failure: "Error: " and the message as a line on
// standard error, which is the case's captured output while capture is on.
void write_returned_message(std::string_view message);

// The body's result, its message written first when it has one.
EntryResult shown_result(EntryResult result);

// The body of a declared case, whichever of its forms it has: a plain case's
// that returns nothing, a termination status or a failure message, or a
// benchmark's. Exactly one is set.
struct CaseBody {
    CaseBody(void (*body)()) : returns_nothing(body) {}
    CaseBody(int (*body)()) : returns_status(body) {}
    CaseBody(EntryResult (*body)()) : returns_message(body) {}
    CaseBody(void (*body)(Bencher&)) : benchmark(body) {}

    void (*returns_nothing)() = nullptr;
    int (*returns_status)() = nullptr;
    EntryResult (*returns_message)() = nullptr;
    void (*benchmark)(Bencher&) = nullptr;
};

// Applies a declaration's attributes to the descriptor made for it.
using AttributeSetter = void (*)(CaseDescriptor& descriptor, const void* attributes);

// Adds the declared case, with its position, its body, and whatever `set`
// applies from `attributes`, to this executable's cases.
void register_declared_case(const CaseDeclaration& declaration, CaseBody body, AttributeSetter set,
                            const void* attributes);

// A setter for the attributes held by the lambda `Apply`.
template <class Apply>
void apply_held(CaseDescriptor& descriptor, const void* apply) {
    (*static_cast<const Apply*>(apply))(descriptor);
}

// Registers a case while the program starts; one per declaration. Only the
// attributes are applied here: the descriptor is made in the library.
struct CaseRegistration {
    template <class Body, class... Attributes>
    CaseRegistration(const CaseDeclaration& declaration, Body* body, const Attributes&... attributes) {
        // A benchmark's attributes are checked here, as it names no body result.
        static_assert(((sizeof(CheckedAttribute<std::decay_t<Attributes>>) > 0) && ...));
        const auto apply = [&](CaseDescriptor& descriptor) { (apply_attribute(descriptor, attributes), ...); };
        register_declared_case(declaration, body, &apply_held<decltype(apply)>, &apply);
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

// The body of a table case, its row type erased: `run` calls `body`, cast
// back to its own type, on a row's value.
struct RowBody {
    void (*body)();
    EntryResult (*run)(void (*body)(), const void* value);
};

template <class Value, class Result>
EntryResult run_row(void (*body)(), const void* value) {
    const auto typed_body = reinterpret_cast<Result (*)(const Value&)>(body);
    const Value& row_value = *static_cast<const Value*>(value);
    if constexpr (std::is_void_v<Result>) {
        typed_body(row_value);
        return std::nullopt;
    } else if constexpr (std::is_same_v<Result, int>) {
        return termination_result(typed_body(row_value));
    } else {
        return shown_result(typed_body(row_value));
    }
}

template <class Value, class Result>
RowBody row_body(Result (*body)(const Value&)) {
    return {reinterpret_cast<void (*)()>(body), &run_row<Value, Result>};
}

// A row's value, its type erased: the library keeps one copy, made by `copy`
// and destroyed by `destroy`, which every run of the row's case shares.
struct RowValueCopy {
    const void* value;
    void* (*copy)(const void* value);
    void (*destroy)(void* value);
};

template <class Value>
void* copy_row_value(const void* value) {
    return new Value(*static_cast<const Value*>(value));
}
template <class Value>
void destroy_row_value(void* value) {
    delete static_cast<Value*>(value);
}

// Adds the case of one row of the table case `case_name`, named
// "<case_name>::<row name>" and positioned at the row's name, with the
// attributes that `set` applies, to this executable's cases.
void register_row_case(std::string_view case_name, std::string_view row_name, const SourceLocation& where,
                       std::size_t macro_length, std::size_t written_name_length, RowBody body,
                       RowValueCopy value, AttributeSetter set, const void* attributes);

// Registers one case per row of a table while the program starts; each row's
// value is copied once and shared by the case's runs.
struct TableRegistration {
    template <class Rows, class Body, class... Attributes>
    TableRegistration(std::string_view case_name, const Rows& rows, Body* body, const Attributes&... attributes) {
        using Value = RowValue<Rows>;
        const auto apply = [&](CaseDescriptor& descriptor) { (apply_attribute(descriptor, attributes), ...); };
        for (const auto& row : rows) {
            register_row_case(case_name, row.name, row.where, row.macro_length, row.written_name_length,
                              row_body(body), {&row.value, &copy_row_value<Value>, &destroy_row_value<Value>},
                              &apply_held<decltype(apply)>, &apply);
        }
    }
};

}  // namespace runner::engine
