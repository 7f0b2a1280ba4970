#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runner/vocabulary/debug_form.hpp"

namespace runner {

// The form in which a check shows a value, tried in this order:
//   1. its debug form (debug_form.hpp), of the runner's or the type's own;
//   2. its operator<<, for a class type that has one and cannot become a
//      bool (which would make any conversion to a number or pointer print);
//   3. by parts: std::optional as "optional(5)" or "nullopt", a pair or a
//      tuple as "(1, \"a\")", a range as "[1, 2, 3]", each part in its own
//      value form.
// A value that none of these reaches is shown by a placeholder that names its
// type (an iterator, a handle), so that every value can be shown.

namespace value_form_parts {

// std::optional, known by its shape, as this header leaves <optional> out:
// a value that may be empty, read through *, and emptied by reset() (which
// tells it from a result type that holds a value or an error).
template <class T>
concept Optional = requires(T& held, const T& value) {
    typename T::value_type;
    { value.has_value() } -> std::same_as<bool>;
    *value;
    held.reset();
};

template <class T>
struct IsPairOrTuple : std::false_type {};
template <class A, class B>
struct IsPairOrTuple<std::pair<A, B>> : std::true_type {};
template <class... Parts>
struct IsPairOrTuple<std::tuple<Parts...>> : std::true_type {};

}  // namespace value_form_parts

// A container or C array: something std::begin and std::end walk.
template <class T>
concept WalkableRange = requires(const T& range) {
    std::begin(range) != std::end(range);
    *std::begin(range);
};

// The type of a range's elements, as a copy of one would have it (bool for
// std::vector<bool>, whose elements are proxies but whose constant ones are
// plain values).
template <WalkableRange T>
using RangeElement = std::remove_cvref_t<decltype(*std::begin(std::declval<const T&>()))>;

template <class T>
concept Streamable = requires(std::ostream& out, const T& value) {
    out << value;
};

// A class type shown through its operator<<.
template <class T>
concept StreamShown = std::is_class_v<T> && !std::is_convertible_v<const T&, bool> && Streamable<T>;

// What `write` puts on a stream for `value`, as text.
std::string streamed_text(void (*write)(std::ostream& out, const void* value), const void* value);

// The placeholder of a value that no form reaches, naming its type:
// "<geometry::Handle>". `signature` is type_signature<T>()'s. The type of
// std::nullopt, whose header this one leaves out, is shown as "nullopt".
std::string placeholder_form(const char* signature);

// The compiler's name of this function, which names T: the type's name as
// the source spells it, with no run-time type information.
template <class T>
const char* type_signature() {
    return __PRETTY_FUNCTION__;
}

template <class T>
std::string value_form(const T& value) {
    if constexpr (HasDebugForm<T>) {
        return debug_form(value);
    } else if constexpr (StreamShown<T>) {
        return streamed_text([](std::ostream& out, const void* shown) { out << *static_cast<const T*>(shown); },
                             &value);
    } else if constexpr (value_form_parts::Optional<T>) {
        return value ? "optional(" + value_form(*value) + ")" : std::string("nullopt");
    } else if constexpr (value_form_parts::IsPairOrTuple<T>::value) {
        // std::get of a tuple is found beside the tuple, whose header the
        // caller has included.
        const auto parts = [&value]<std::size_t... I>(std::index_sequence<I...>) {
            using std::get;
            std::string text = "(";
            ((text += (I == 0 ? "" : ", ") + value_form(get<I>(value))), ...);
            return text + ")";
        };
        return parts(std::make_index_sequence<std::tuple_size_v<T>>{});
    } else if constexpr (WalkableRange<T>) {
        std::string text = "[";
        bool first = true;
        for (const RangeElement<T>& element : value) {
            if (!first) text += ", ";
            first = false;
            text += value_form(element);
        }
        return text + "]";
    } else {
        return placeholder_form(type_signature<T>());
    }
}

}  // namespace runner
