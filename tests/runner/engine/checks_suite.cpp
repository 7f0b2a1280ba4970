// A suite in which every check fails once and passes once: the non-fatal
// RUNNER_CHECK forms in cases that go on after a failure, each RUNNER_ASSERT
// form as a row of its own (each ends its case), conditions that show their
// values, exception checks, scoped context and values shown by placeholders.
// Its whole output is compared with expected files in every report format,
// so the positions of its checks are part of them.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/runner.hpp"

namespace fixture {

// No debug form, no operator<<, no parts: shown by a placeholder.
struct Handle {
    int number;
    // Equality is all the comparing checks need from the type; only showing its value lacks
    // support.
    bool operator==(const Handle&) const = default;
};

// A debug form of its own wins over the placeholder.
struct Named {
    int number;
    bool operator==(const Named&) const = default;
};
// Being in the same namespace as Named, it is found by argument-dependent lookup when called
// unqualified with a Named.
std::string debug_form(const Named& named) { return "Named(" + std::to_string(named.number) + ")"; }

// The two failures differ in type and text so that the exception checks can tell them apart: "12"
// and "" give invalid_argument, "x" gives out_of_range. Both derive from std::logic_error but
// neither from the other, so a check for one does not accept the other.
int parse_digit(const std::string& text) {
    if (text.size() != 1) throw std::invalid_argument("not one character: " + text);
    if (text[0] < '0' || text[0] > '9') throw std::out_of_range("not a digit");
    return text[0] - '0';
}

// The thrown object is a std::string, not a std::exception: it has a text to compare but no
// exception type to match.
void throw_text() { throw std::string("a thrown text"); }

void throw_number() { throw 42; }

}  // namespace fixture

// Mostly passing and failing checks in turn. Nine non-fatal failures pile up before the fatal one
// ends the case, so the report has to keep all of them and in order.
RUNNER_CASE(non_fatal_checks_accumulate) {
    const std::vector<int> values{1, 2, 3};
    const std::string name = "ada";
    RUNNER_CHECK(values.size() == 3);
    RUNNER_CHECK(values.empty());
    RUNNER_CHECK_EQ(values[0], 1);
    RUNNER_CHECK_EQ(name, "bob", "names differ");
    RUNNER_CHECK_NE(values[1], 3);
    RUNNER_CHECK_NE(values[1], 2);
    RUNNER_CHECK_LT(values[0], values[1]);
    RUNNER_CHECK_LT(values[2], values[1]);
    RUNNER_CHECK_LE(values[1], 2);
    RUNNER_CHECK_LE(values[2], 2);
    RUNNER_CHECK_GT(values[2], 2);
    RUNNER_CHECK_GT(values[0], 2);
    RUNNER_CHECK_GE(values[1], 2);
    RUNNER_CHECK_GE(values[0], 2);
    // The sum is not exactly 0.3 in binary floating point, but differs by about 5.6e-17, far below
    // the tolerance. The next check is off by 0.5 with only 0.25 allowed.
    RUNNER_CHECK_NEAR(0.1 + 0.2, 0.3, 1e-9);
    RUNNER_CHECK_NEAR(1.0, 1.5, 0.25);
    RUNNER_CHECK_CONTAINS(name, "da");
    // On a string the check looks for a part of the text, on a vector for an equal element; 4 is
    // not among 1, 2, 3.
    RUNNER_CHECK_CONTAINS(values, 4);
    RUNNER_ASSERT(name.size() == 2, "a later fatal failure comes last");
    // Never reached: name has three characters, so the assertion above ends the case. If this
    // failure appeared in the output, the assertion would not have been fatal.
    RUNNER_CHECK(false);
}

RUNNER_CASE(conditions_show_their_values) {
    const int count = 2;
    const std::string word = "cat";
    const char* other = "dog";
    RUNNER_CHECK(count + 1 == 3);
    RUNNER_CHECK(count * 2 == 5);
    RUNNER_CHECK(word != "cat");
    RUNNER_CHECK(count < 1);
    RUNNER_CHECK(count <= 1);
    RUNNER_CHECK(count > 3);
    RUNNER_CHECK(count >= 3);
    RUNNER_CHECK(word == other, "C strings compare as texts");
    // The left half holds and the right half does not, so the condition as a whole is false.
    RUNNER_CHECK(count > 0 && word.empty());
    // The parentheses matter: == binds tighter than &, so without them this would be count & (1 ==
    // 1) and no longer a comparison of 0 with 1.
    RUNNER_CHECK((count & 1) == 1);
    // With a 32-bit int, plain C++ converts -1 to 4294967295 and calls the two equal, so this
    // shows whether a condition's operands are compared by their values instead.
    RUNNER_CHECK(-1 == 4294967295u);
}

RUNNER_CASE(exception_checks) {
    RUNNER_CHECK_THROWS(fixture::parse_digit("12"));
    RUNNER_CHECK_THROWS(fixture::parse_digit("7"));
    RUNNER_CHECK_THROWS_AS(fixture::parse_digit("x"), std::out_of_range);
    // An exception does come, but invalid_argument is not an out_of_range, so the type alone makes
    // this fail.
    RUNNER_CHECK_THROWS_AS(fixture::parse_digit("12"), std::out_of_range);
    RUNNER_CHECK_THROWS_WITH(fixture::parse_digit("x"), "not a digit");
    RUNNER_CHECK_THROWS_WITH(fixture::throw_text(), "another text");
    RUNNER_CHECK_THROWS_WITH_AS(fixture::parse_digit("12"), "not one character: 12", std::invalid_argument);
    // The reverse of the type mismatch above: the type is right, but the text is "not a digit".
    RUNNER_CHECK_THROWS_WITH_AS(fixture::parse_digit("x"), "not one character: x", std::out_of_range);
    RUNNER_CHECK_NOTHROW(fixture::parse_digit("5"));
    RUNNER_CHECK_NOTHROW(fixture::throw_number());
}

RUNNER_CASE(scoped_context) {
    const std::vector<int> values{4, 5};
    // Only the second round fails: 4 % 2 is 0 and 5 % 2 is 1. The failure should show "row 1" and
    // index 1 alone, as the context of the first round ended with it.
    for (std::size_t index = 0; index < values.size(); ++index) {
        RUNNER_INFO("row " + std::to_string(index));
        RUNNER_CAPTURE(index);
        RUNNER_CHECK_EQ(values[index] % 2, 0);
    }
    {
        const std::string word = "tea";
        RUNNER_CAPTURE(word);
        RUNNER_CHECK(values.size() == 2);
        // Its context is `word` only, because the loop's notes are out of scope by now. Being
        // fatal, it also shows context on a failure that ends the case.
        RUNNER_ASSERT_CONTAINS(word, "z");
    }
}

RUNNER_CASE(context_is_gone_after_its_scope) {
    { RUNNER_INFO("not shown"); }
    RUNNER_CHECK_EQ(1, 2);
}

RUNNER_CASE(values_without_a_form) {
    const fixture::Handle first{1};
    // Passing needs no text for the values, so a type that cannot be shown is usable here; the
    // next check has to show both sides.
    RUNNER_CHECK_EQ(first, fixture::Handle{1});
    RUNNER_CHECK_EQ(first, fixture::Handle{2});
    // The outer parentheses keep the preprocessor from splitting the argument at the comma between
    // {1} and {2}, since braces do not protect commas in a macro call.
    RUNNER_CHECK_EQ((std::vector<fixture::Handle>{{1}}), (std::vector<fixture::Handle>{{1}, {2}}));
    RUNNER_CHECK_EQ(fixture::Named{1}, fixture::Named{2});
    RUNNER_CHECK_EQ(std::optional<int>(3), std::nullopt);
}

// Every fatal form passes once here, and fails once in a row of its own below.
RUNNER_CASE(fatal_checks_pass) {
    RUNNER_ASSERT(1 + 1 == 2);
    RUNNER_ASSERT(true, "with a message");
    RUNNER_ASSERT_EQ(2, 2);
    // Passes because the values are compared mathematically; the built-in != would convert -1 to
    // unsigned first and find them equal.
    RUNNER_ASSERT_NE(-1, 4294967295u);
    RUNNER_ASSERT_LT(1, 2);
    RUNNER_ASSERT_LE(2, 2);
    RUNNER_ASSERT_GT(3, 2);
    RUNNER_ASSERT_GE(2, 2);
    // The difference is exactly 0.25, a value binary floating point holds exactly, so this pins
    // the tolerance as inclusive.
    RUNNER_ASSERT_NEAR(1.0, 1.25, 0.25);
    RUNNER_ASSERT_CONTAINS(std::string("abc"), 'b');
    RUNNER_ASSERT_THROWS(fixture::throw_number());
    RUNNER_ASSERT_THROWS_AS(fixture::parse_digit(""), std::invalid_argument);
    RUNNER_ASSERT_THROWS_WITH(fixture::throw_text(), "a thrown text");
    RUNNER_ASSERT_THROWS_WITH_AS(fixture::parse_digit("a"), "not a digit", std::out_of_range);
    RUNNER_ASSERT_NOTHROW(fixture::parse_digit("0"));
}

// Each fatal form failing, one a row: each ends its case.
namespace fatal {
void condition() { RUNNER_ASSERT(fixture::parse_digit("3") % 2 == 0, "3 is odd"); }
void assert_eq() { RUNNER_ASSERT_EQ(-1, 4294967295u); }
void assert_ne() { RUNNER_ASSERT_NE(std::string("a"), "a"); }
void assert_lt() { RUNNER_ASSERT_LT(2, 1); }
void assert_le() { RUNNER_ASSERT_LE(2, 1); }
void assert_gt() { RUNNER_ASSERT_GT(1, 2); }
void assert_ge() { RUNNER_ASSERT_GE(1, 2); }
// The difference is 3 and the tolerance 2.
void assert_near() { RUNNER_ASSERT_NEAR(1, 4, 2); }
void assert_contains() { RUNNER_ASSERT_CONTAINS(std::string("abc"), "d"); }
void assert_throws() { RUNNER_ASSERT_THROWS(fixture::parse_digit("1")); }
// Something is thrown, but a std::string does not derive from std::exception.
void assert_throws_as() { RUNNER_ASSERT_THROWS_AS(fixture::throw_text(), std::exception); }
void assert_throws_with() { RUNNER_ASSERT_THROWS_WITH(fixture::throw_number(), "42"); }
// "2" parses without throwing, so this fails for want of an exception; the second "2" is the
// expected text, not the result.
void assert_throws_with_as() { RUNNER_ASSERT_THROWS_WITH_AS(fixture::parse_digit("2"), "2", std::out_of_range); }
void assert_nothrow() { RUNNER_ASSERT_NOTHROW(fixture::parse_digit("")); }
}  // namespace fatal

// The rows hold function pointers, so each check runs in a case of its own and its failure cannot
// keep the others from running.
static const std::vector<runner::TableRow<void (*)()>> fatal_failures = {
    RUNNER_ROW("assert", &fatal::condition),
    RUNNER_ROW("assert_eq", &fatal::assert_eq),
    RUNNER_ROW("assert_ne", &fatal::assert_ne),
    RUNNER_ROW("assert_lt", &fatal::assert_lt),
    RUNNER_ROW("assert_le", &fatal::assert_le),
    RUNNER_ROW("assert_gt", &fatal::assert_gt),
    RUNNER_ROW("assert_ge", &fatal::assert_ge),
    RUNNER_ROW("assert_near", &fatal::assert_near),
    RUNNER_ROW("assert_contains", &fatal::assert_contains),
    RUNNER_ROW("assert_throws", &fatal::assert_throws),
    RUNNER_ROW("assert_throws_as", &fatal::assert_throws_as),
    RUNNER_ROW("assert_throws_with", &fatal::assert_throws_with),
    RUNNER_ROW("assert_throws_with_as", &fatal::assert_throws_with_as),
    RUNNER_ROW("assert_nothrow", &fatal::assert_nothrow),
};

RUNNER_TABLE_CASE(fatal_check_fails, fatal_failures) {
    // `row` is the function pointer of the current row. If its check passed by mistake, the call
    // would return and the row would fail with the text below instead, which the expected files
    // would reveal.
    row();
    RUNNER_FAIL("not reached: the check above ends the case");
}
