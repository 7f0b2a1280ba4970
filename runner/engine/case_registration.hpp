#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runner/engine/case_attributes.hpp"
#include "runner/vocabulary/source_location.hpp"

namespace runner::engine {

// Attributes a case declaration may carry next to its name (RUNNER_CASE in
// runner/runner.hpp). A case kind (CaseKind::Integration, ...) is an attribute too.

// The case is skipped unless the run asks for ignored cases; with a reason
// when `has_message`.
struct Ignore {
    bool has_message = false;
    std::string message;
};

// runner::ignore() or runner::ignore("reason"). A function object rather than
// two functions, so that `runner::ignore` written without its parentheses is a
// value of a type of its own, which the declaration refuses by name.
struct IgnoreMaker {
    Ignore operator()() const;
    Ignore operator()(std::string message) const;
};
inline constexpr IgnoreMaker ignore{};

// The case passes only by failing, and with `required_text` only when the
// failure's text contains it: runner::should_panic() or
// runner::should_panic("required text"), a function object as ignore is.
struct ShouldPanicMaker {
    PanicExpectation operator()() const;
    PanicExpectation operator()(std::string required_text) const;
};
inline constexpr ShouldPanicMaker should_panic{};

// The case belongs to the suite `name` and is named "<name>::<case>" (a
// table's rows "<name>::<case>::<row>"), so that filters, listings and the
// JUnit class name group the suite's cases together.
struct Suite {
    std::string name;
};

// runner::suite("name"), a function object as ignore is.
struct SuiteMaker {
    Suite operator()(std::string name) const;
};
inline constexpr SuiteMaker suite{};

// The body returns a termination status: 0 is success, anything else fails
// the case with a message naming the status.
struct ReturnsStatus {};
inline constexpr ReturnsStatus returns_status{};

// The body returns a std::optional<std::string> (an EntryResult): nothing on
// success, else the failure message.
struct ReturnsMessage {};
inline constexpr ReturnsMessage returns_message{};

// Whether a value of type `Attribute` may follow a case's name.
template <class Attribute>
inline constexpr bool is_case_attribute =
    std::is_same_v<Attribute, Ignore> || std::is_same_v<Attribute, PanicExpectation> ||
    std::is_same_v<Attribute, CaseKind> || std::is_same_v<Attribute, ReturnsStatus> ||
    std::is_same_v<Attribute, ReturnsMessage> || std::is_same_v<Attribute, Suite>;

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
    static_assert(!std::is_same_v<Attribute, SuiteMaker>,
                  "runner::suite is an attribute maker: write runner::suite(\"name\")");
    static_assert(!std::is_convertible_v<Attribute, std::string_view>,
                  "a text is not a case attribute: to give a reason write runner::ignore(\"...\"), "
                  "to require a failure's text runner::should_panic(\"...\")");
    static_assert(is_case_attribute<Attribute> || std::is_same_v<Attribute, IgnoreMaker> ||
                      std::is_same_v<Attribute, ShouldPanicMaker> || std::is_same_v<Attribute, SuiteMaker> ||
                      std::is_convertible_v<Attribute, std::string_view>,
                  "a case attribute must be runner::ignore(), runner::should_panic(), a runner::CaseKind, "
                  "runner::suite(\"name\"), runner::returns_status or runner::returns_message; to give a reason "
                  "write runner::ignore(\"...\")");
    using type = Attribute;
};

// The result type of a body declared with runner::returns_message,
// std::optional<std::string>. This header leaves <optional> out (see
// case_attributes.hpp), so the type is named through std::make_optional,
// which argument-dependent lookup finds where the case is declared: a file
// whose bodies return std::nullopt includes <optional> itself.
template <class Text>
struct MessageResult {
    static_assert(
        requires(Text text) { make_optional(std::move(text)); },
        "a body declared with runner::returns_message returns a std::optional<std::string>: "
        "include <optional> before declaring it");
    using type = decltype(make_optional(std::declval<Text>()));
};

// The return type of a case body declared with `attributes`.
template <class... Attributes>
using CaseBodyResult =
    typename std::conditional_t<(std::is_same_v<Attributes, ReturnsStatus> || ...), std::type_identity<int>,
                                std::conditional_t<(std::is_same_v<Attributes, ReturnsMessage> || ...),
                                                   MessageResult<std::string>, std::type_identity<void>>>::type;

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

void apply_attribute(CaseDescriptor& descriptor, const Ignore& attribute);
void apply_attribute(CaseDescriptor& descriptor, const PanicExpectation& expectation);
void apply_attribute(CaseDescriptor& descriptor, CaseKind kind);
void apply_attribute(CaseDescriptor& descriptor, const Suite& membership);
inline void apply_attribute(CaseDescriptor&, ReturnsStatus) {}
inline void apply_attribute(CaseDescriptor&, ReturnsMessage) {}

// What a body returns, and so how its case's entry calls it.
enum class BodyForm { ReturnsNothing, ReturnsStatus, ReturnsMessage, Benchmark };

template <class Result>
inline constexpr BodyForm form_returning = std::is_void_v<Result>        ? BodyForm::ReturnsNothing
                                           : std::is_same_v<Result, int> ? BodyForm::ReturnsStatus
                                                                         : BodyForm::ReturnsMessage;

// The body of a declared case, its type erased (a message's type is not
// named here): the library casts `function` back to the type `form` gives.
struct CaseBody {
    BodyForm form;
    void (*function)();

    template <class Result>
    CaseBody(Result (*body)()) : form(form_returning<Result>), function(reinterpret_cast<void (*)()>(body)) {}
    CaseBody(void (*body)(Bencher&)) : form(BodyForm::Benchmark), function(reinterpret_cast<void (*)()>(body)) {}
};

// Applies a declaration's attributes to the descriptor made for it.
using AttributeSetter = void (*)(CaseDescriptor& descriptor, const void* attributes);

// Adds the declared case, with its position, its body, and whatever `set`
// applies from `attributes` (nothing when `set` is null), to this
// executable's cases.
void register_declared_case(const CaseDeclaration& declaration, CaseBody body, AttributeSetter set,
                            const void* attributes);

// A setter for the attributes held by the lambda `Apply`.
template <class Apply>
void apply_held(CaseDescriptor& descriptor, const void* apply) {
    (*static_cast<const Apply*>(apply))(descriptor);
}

// Registers a case while the program starts; one per declaration. The
// descriptor is made in the library; a declaration without attributes, the
// most common kind, calls it directly, with no attributes to apply.
struct CaseRegistration {
    CaseRegistration(const CaseDeclaration& declaration, CaseBody body);

    template <class... Attributes>
        requires(sizeof...(Attributes) > 0)
    CaseRegistration(const CaseDeclaration& declaration, CaseBody body, const Attributes&... attributes) {
        // A benchmark's attributes are checked here, as it names no body result.
        static_assert(((sizeof(CheckedAttribute<std::decay_t<Attributes>>) > 0) && ...));
        const auto apply = [&](CaseDescriptor& descriptor) { (apply_attribute(descriptor, attributes), ...); };
        register_declared_case(declaration, body, &apply_held<decltype(apply)>, &apply);
    }
};

// Adds the case of the `index`th type of a template case: named
// "<declared name>::<type as written>", where `written_types` is the text of
// the declaration's types, and positioned at the declaration's name.
void register_template_case(const CaseDeclaration& declaration, const char* written_types, std::size_t index,
                            CaseBody body);

// Registers one case per type of a template case (RUNNER_TEMPLATE_CASE in
// runner/runner.hpp) while the program starts: `instantiate` gives the body
// for the std::type_identity of each type.
template <class... Types>
struct TemplateRegistration {
    template <class Instantiate>
    TemplateRegistration(const CaseDeclaration& declaration, const char* written_types, Instantiate instantiate) {
        std::size_t index = 0;
        (register_template_case(declaration, written_types, index++,
                                CaseBody(instantiate(std::type_identity<Types>{}))),
         ...);
    }
};

// Owns the fixture of a case declared with RUNNER_FIXTURE_CASE while its body
// runs. The fixture is torn down by tear_down once the body returned, so that a
// failing tear-down fails the case; on a failure's way out it is torn down here,
// where a second failure must not escape (its text was written when it was
// raised, and the first failure is the case's).
template <class Fixture>
struct FixtureOwner {
    Fixture* fixture;

    explicit FixtureOwner(Fixture* owned) : fixture(owned) {}
    FixtureOwner(const FixtureOwner&) = delete;
    FixtureOwner& operator=(const FixtureOwner&) = delete;
    ~FixtureOwner() {
        if (fixture == nullptr) return;
        try {
            delete fixture;
        } catch (...) {
        }
    }
    void tear_down() { delete std::exchange(fixture, nullptr); }
};

// Sets up a fresh `Case` (the class RUNNER_FIXTURE_CASE derives from the
// fixture), runs its body and tears it down: a failure in any of the three
// fails the case.
template <class Case>
auto run_fixture_case() -> decltype(std::declval<Case&>().runner_body()) {
    FixtureOwner<Case> owner(new Case);
    if constexpr (std::is_void_v<decltype(owner.fixture->runner_body())>) {
        owner.fixture->runner_body();
        owner.tear_down();
    } else {
        auto result = owner.fixture->runner_body();
        owner.tear_down();
        return result;
    }
}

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

// The body of a table case, its types erased: `run` is run_row for the
// row's value type and the body's result, which the library casts back by
// `form` and calls on `body` and a row's value.
struct RowBody {
    BodyForm form;
    void (*body)();
    void (*run)();
};

template <class Value, class Result>
Result run_row(void (*body)(), const void* value) {
    return reinterpret_cast<Result (*)(const Value&)>(body)(*static_cast<const Value*>(value));
}

template <class Value, class Result>
RowBody row_body(Result (*body)(const Value&)) {
    return {form_returning<Result>, reinterpret_cast<void (*)()>(body),
            reinterpret_cast<void (*)()>(&run_row<Value, Result>)};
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
                       std::size_t macro_length, std::size_t written_name_length, RowBody body, RowValueCopy value,
                       AttributeSetter set, const void* attributes);

// Registers one case per row of a table while the program starts; each row's
// value is copied once and shared by the case's runs.
struct TableRegistration {
    template <class Rows, class Body, class... Attributes>
    TableRegistration(std::string_view case_name, const Rows& rows, Body* body, const Attributes&... attributes) {
        using Value = RowValue<Rows>;
        const auto apply = [&](CaseDescriptor& descriptor) { (apply_attribute(descriptor, attributes), ...); };
        for (const auto& row : rows) {
            register_row_case(case_name, row.name, row.where, row.macro_length, row.written_name_length, row_body(body),
                              {&row.value, &copy_row_value<Value>, &destroy_row_value<Value>},
                              &apply_held<decltype(apply)>, &apply);
        }
    }
};

}  // namespace runner::engine
