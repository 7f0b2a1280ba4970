#pragma once

#include <concepts>
#include <string_view>
#include <type_traits>
#include <utility>

namespace runner::engine {

// How the checks compare two values: as C++'s operator does, except where it
// would compare something other than what a failure shows.

// Texts: what can be viewed as a std::string_view, a null C string excepted.
template <class T>
concept TextValue = std::is_convertible_v<const T&, std::string_view>;

// A null C string holds no text, and no view of it can be made.
template <TextValue T>
bool is_null_text(const T& value) {
    if constexpr (std::is_pointer_v<T>) {
        return value == nullptr;
    } else {
        return false;
    }
}

// C strings and character arrays, which C++'s operators compare as addresses
// but the checks show, and so compare, as texts.
template <class T>
concept CText = TextValue<T> &&(std::is_pointer_v<T> || std::is_array_v<T>);

// Integers of every kind (bool, characters and unscoped enumerations too):
// promoted, then compared by value whatever their signedness, so that
// -1 != 4294967295u holds and no comparison warns of mixed signedness.
template <class T>
concept ComparedByValue = std::integral<T> ||(std::is_enum_v<T>&& std::is_convertible_v<T, std::underlying_type_t<T>>);

// The relations, each with its operator as a failure text shows it. An
// integer met by a floating-point number is converted to the common type as
// C++ would convert it, but on purpose, so that no conversion warns; a null C
// string is equal only to another and in no order with anything.
#define RUNNER_DEFINE_RELATION(Name, symbol, integer_test, null_texts)                                 \
    struct Name {                                                                                      \
        static constexpr std::string_view text = #symbol;                                              \
        template <class Left, class Right>                                                             \
        static bool holds(const Left& left, const Right& right) {                                      \
            if constexpr (ComparedByValue<Left> && ComparedByValue<Right>) {                           \
                return std::integer_test(+left, +right);                                               \
            } else if constexpr (std::is_arithmetic_v<Left> && std::is_arithmetic_v<Right>) {          \
                using Common = std::common_type_t<Left, Right>;                                        \
                return static_cast<Common>(left) symbol static_cast<Common>(right);                    \
            } else if constexpr (CText<Left> && CText<Right>) {                                        \
                if (is_null_text(left) || is_null_text(right)) {                                       \
                    [[maybe_unused]] const bool both_null = is_null_text(left) && is_null_text(right); \
                    return null_texts;                                                                 \
                }                                                                                      \
                return std::string_view(left) symbol std::string_view(right);                          \
            } else {                                                                                   \
                return static_cast<bool>(left symbol right);                                           \
            }                                                                                          \
        }                                                                                              \
    };
RUNNER_DEFINE_RELATION(Equal, ==, cmp_equal, both_null)
RUNNER_DEFINE_RELATION(NotEqual, !=, cmp_not_equal, !both_null)
RUNNER_DEFINE_RELATION(Less, <, cmp_less, false)
RUNNER_DEFINE_RELATION(LessOrEqual, <=, cmp_less_equal, false)
RUNNER_DEFINE_RELATION(Greater, >, cmp_greater, false)
RUNNER_DEFINE_RELATION(GreaterOrEqual, >=, cmp_greater_equal, false)
#undef RUNNER_DEFINE_RELATION

}  // namespace runner::engine
