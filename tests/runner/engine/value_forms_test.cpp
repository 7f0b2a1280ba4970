// What RUNNER_ASSERT_EQ shows for each kind of value it accepts.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "runner/runner.hpp"
#include "runner/vocabulary/bytes.hpp"

namespace {

// The negative enumerator forces a signed underlying type, so -7 must not turn into a large
// unsigned number.
enum Plain { plain_zero, plain_one, plain_negative = -7 };
// Its underlying type is a character type in C++, and yet 200 has to appear as a number and not as
// a character.
enum class Scoped : std::uint8_t { low = 1, high = 200 };
// The smallest long long does not fit in an int, so a form that went through int would lose it.
enum class Wide : long long { least = std::numeric_limits<long long>::min() };
// Shown as true and false, following its underlying type, and not as 1 and 0.
enum Flag : bool { flag_off = false, flag_on = true };

// A type of the suite's own, with its form declared beside it.
namespace geometry {
struct Point {
    int x;
    int y;
    // The equality check needs this operator; the text for the message comes from debug_form
    // below.
    bool operator==(const Point&) const = default;
};
// Must stay in the namespace of Point, where argument-dependent lookup finds it from code that
// knows nothing of geometry. Point{3, -4} gives "(3, -4)".
std::string debug_form(const Point& point) {
    return "(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")";
}
}  // namespace geometry

// Never called; a test below needs only its address.
void function_a() {}

// The message a failing check raises; its failure text, which also goes to
// standard error, must hold the same message.
std::string failure_message(const std::function<void()>& check) {
    // GoogleTest allows one capture of standard error at a time, so each call has to end its own
    // before the next one begins.
    testing::internal::CaptureStderr();
    // Returned when the check throws nothing. It equals no expected text, so a check that wrongly
    // passes makes the comparison fail with a readable reason.
    std::string message = "(the check passed)";
    try {
        check();
    } catch (const runner::engine::CaseFailure& failure) {
        message = failure.message;
    }
    // Ends the capture, and so has to come after the check whether or not it threw a CaseFailure.
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find(message + "\n"), std::string::npos) << written;
    return message;
}

// The label "right" has one leading space and "left" has two, which lines up the colons.
std::string equality_text(std::string_view left, std::string_view right) {
    return "assertion `left == right` failed\n  left: " + std::string(left) + "\n right: " + std::string(right);
}

TEST(ValueForms, EachKindOfValueIsShownAsItIs) {
    // Stays an array of six characters, terminator included, to show that arrays read as text
    // without the terminator.
    const char text[] = "array";
    // Not const, because a char* cannot be made from a string literal without casting const away.
    char mutable_text[] = "mutable";
    // There is no text to read behind a null pointer, so it is shown as the address 0x0, while
    // some_text on the other side is shown in quotes.
    const char* no_text = nullptr;
    const char* some_text = "x";
    // Each pair must compare unequal, or no message is raised; two NaN values qualify because NaN
    // differs even from itself. In the float row, 16777217 has no float of its own and rounds to
    // 16777216, so adding 2 gives 16777218. In the row after it both sides read 0.1 though they
    // differ, since each is shown in the shortest form for its own type. The made-up addresses are
    // only compared and printed, never read through.
    const struct {
        const char* why;
        std::function<void()> check;
        std::string left;
        std::string right;
    } cases[] = {
        // Floating point: the shortest text that reads back as the value.
        {"double sum", [] { RUNNER_ASSERT_EQ(0.1 + 0.2, 0.3); }, "0.30000000000000004", "0.3"},
        {"double whole and large", [] { RUNNER_ASSERT_EQ(100.0, 1e100); }, "100", "1e+100"},
        {"double small and negative zero", [] { RUNNER_ASSERT_EQ(5e-324, -0.0); }, "5e-324", "-0"},
        {"double infinity and NaN",
         [] { RUNNER_ASSERT_EQ(-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()); },
         "-inf", "nan"},
        {"NaN differs from itself",
         [] { RUNNER_ASSERT_EQ(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()); },
         "nan", "nan"},
        {"float keeps its own shortest form", [] { RUNNER_ASSERT_EQ(0.1f, 16777217.0f + 2.0f); }, "0.1", "16777218"},
        {"float against double", [] { RUNNER_ASSERT_EQ(0.1f, 0.1); }, "0.1", "0.1"},
        {"float extremes",
         [] { RUNNER_ASSERT_EQ(std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()); }, "1e-45",
         "3.4028235e+38"},
        {"long double", [] { RUNNER_ASSERT_EQ(0.5L, 0.25L); }, "0.5", "0.25"},
        // Enumerations: the underlying value.
        {"plain enumeration", [] { RUNNER_ASSERT_EQ(plain_zero, plain_one); }, "0", "1"},
        {"plain enumeration, negative", [] { RUNNER_ASSERT_EQ(plain_negative, plain_zero); }, "-7", "0"},
        {"scoped enumeration over a byte type", [] { RUNNER_ASSERT_EQ(Scoped::low, Scoped::high); }, "1", "200"},
        {"scoped enumeration over long long", [] { RUNNER_ASSERT_EQ(Wide::least, Wide{0}); }, "-9223372036854775808",
         "0"},
        {"enumeration over bool", [] { RUNNER_ASSERT_EQ(flag_on, flag_off); }, "true", "false"},
        {"std::byte", [] { RUNNER_ASSERT_EQ(std::byte{255}, std::byte{0}); }, "255", "0"},
        // Pointers: the address; the null pointer constant by name.
        {"pointer", [] { RUNNER_ASSERT_EQ(reinterpret_cast<int*>(0x1234), reinterpret_cast<int*>(0xabcdef0)); },
         "0x1234", "0xabcdef0"},
        {"null pointer against the null pointer constant",
         [] { RUNNER_ASSERT_EQ(static_cast<const double*>(nullptr), reinterpret_cast<const double*>(0x10)); }, "0x0",
         "0x10"},
        {"pointer to unsigned char is an address",
         [] { RUNNER_ASSERT_EQ(reinterpret_cast<unsigned char*>(0xff), static_cast<unsigned char*>(nullptr)); }, "0xff",
         "0x0"},
        {"void pointer", [] { RUNNER_ASSERT_EQ(reinterpret_cast<void*>(0x8), static_cast<void*>(nullptr)); }, "0x8",
         "0x0"},
        {"pointer against nullptr", [] { RUNNER_ASSERT_EQ(reinterpret_cast<int*>(0x20), nullptr); }, "0x20", "nullptr"},
        {"null C string", [&] { RUNNER_ASSERT_EQ(no_text, some_text); }, "0x0", "\"x\""},
        // bool and characters.
        {"bool", [] { RUNNER_ASSERT_EQ(true, false); }, "true", "false"},
        {"char is its code", [] { RUNNER_ASSERT_EQ('a', '\n'); }, "97", "10"},
        {"signed and unsigned char",
         [] { RUNNER_ASSERT_EQ(static_cast<signed char>(-1), static_cast<unsigned char>(255)); }, "-1", "255"},
        {"char32_t", [] { RUNNER_ASSERT_EQ(U'\u00e9', U'e'); }, "233", "101"},
        // Integers.
        {"int", [] { RUNNER_ASSERT_EQ(2 + 2, 5); }, "4", "5"},
        {"extreme signed integers",
         [] { RUNNER_ASSERT_EQ(std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()); },
         "-9223372036854775808", "9223372036854775807"},
        {"extreme unsigned integers", [] { RUNNER_ASSERT_EQ(std::numeric_limits<unsigned long long>::max(), 0ull); },
         "18446744073709551615", "0"},
        {"std::uint8_t", [] { RUNNER_ASSERT_EQ(std::uint8_t{7}, std::uint8_t{65}); }, "7", "65"},
        // Text and bytes.
        {"std::string with escapes", [] { RUNNER_ASSERT_EQ(std::string("a\"b\n"), std::string("tab\t")); },
         "\"a\\\"b\\n\"", "\"tab\\t\""},
        {"string view and literal", [] { RUNNER_ASSERT_EQ(std::string_view("view"), "literal"); }, "\"view\"",
         "\"literal\""},
        {"character array", [&] { RUNNER_ASSERT_EQ(text, std::string("other")); }, "\"array\"", "\"other\""},
        {"mutable C string", [&] { RUNNER_ASSERT_EQ(static_cast<char*>(mutable_text), std::string("x")); },
         "\"mutable\"", "\"x\""},
        {"bytes",
         [] {
             // 104 and 105 are the codes of "hi", but bytes are listed as numbers and not read as
             // text; an empty sequence gives "[]".
             RUNNER_ASSERT_EQ(runner::Bytes{104, 105}, runner::Bytes{});
         },
         "[104, 105]", "[]"},
        // A form declared beside the type.
        {"type of one's own",
         [] {
             // The preprocessor splits macro arguments at commas inside braces but not inside
             // parentheses. The first Point therefore reaches the macro in two pieces and the
             // second in one, and both ways of writing it must work.
             RUNNER_ASSERT_EQ(geometry::Point{1, 2}, (geometry::Point{3, -4}));
         },
         "(1, 2)", "(3, -4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Compares the whole message, labels and line breaks included, and not just the two
        // values.
        EXPECT_EQ(failure_message(c.check), equality_text(c.left, c.right));
    }
}

TEST(ValueForms, NullptrAndAddressesOfObjectsAndFunctions) {
    EXPECT_EQ(runner::debug_form(nullptr), "nullptr");
    // An address is the pointer's value in hexadecimal.
    int object = 0;
    // An integer of pointer size, so that the printed form can be checked by value without fixing
    // its digits or padding.
    const std::uintptr_t object_address = reinterpret_cast<std::uintptr_t>(&object);
    const std::string object_form = runner::debug_form(&object);
    // Must hold before the text is cut after its second character and read as a base 16 number.
    ASSERT_EQ(object_form.substr(0, 2), "0x");
    EXPECT_EQ(std::stoull(object_form.substr(2), nullptr, 16), object_address);
    // The type pointed to must not matter: the same address gives the same text, even through a
    // pointer to const volatile void.
    EXPECT_EQ(object_form, runner::debug_form(static_cast<const volatile void*>(&object)));
    // A function pointer too, and a failing check shows it that way.
    void (*function)() = &function_a;
    // Function pointers need care of their own, since they convert implicitly to bool but not to a
    // void pointer.
    const std::string function_form = runner::debug_form(function);
    EXPECT_EQ(std::stoull(function_form.substr(2), nullptr, 16), reinterpret_cast<std::uintptr_t>(function));
    // The extra argument is added after "failed: ", which equality_text does not provide for, so
    // the expected message is written out here.
    EXPECT_EQ(failure_message([&] { RUNNER_ASSERT_EQ(function, static_cast<void (*)()>(nullptr), "which function"); }),
              "assertion `left == right` failed: which function\n  left: " + function_form + "\n right: 0x0");
}

}  // namespace
