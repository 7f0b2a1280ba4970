// The checks beyond equality, what a failed equality adds for ranges, texts
// of several lines and values shown by parts, and the errors that the checks
// of results show: each row is a check and the message it raises, or none when
// it must pass.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "runner/engine/recorded_failures.hpp"
#include "runner/platform/io_error.hpp"
#include "runner/runner.hpp"
#include "runner/vocabulary/result.hpp"

namespace {

namespace money {
// Shown through its operator<<, having no debug form.
struct Amount {
    // The amount in hundredths, so 1205 stands for 12.05.
    long cents;
    // RUNNER_ASSERT_EQ needs this for two amounts, and so does the comparison of two vectors of
    // amounts.
    bool operator==(const Amount&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Amount& amount) {
    // Division gives the whole part and the remainder the hundredths. A remainder below 10 gets a
    // zero in front: 1205 splits into 12 and 5 and prints 12.05 EUR, while 1250 splits into 12 and
    // 50 and needs no padding.
    return out << amount.cents / 100 << "." << (amount.cents % 100 < 10 ? "0" : "") << amount.cents % 100 << " EUR";
}
}  // namespace money

namespace geometry {
// A debug form wins over an operator<<.
struct Point {
    int x;
    // RUNNER_ASSERT_NE compares two equal points with this, so that the check fails and has to
    // show them.
    bool operator==(const Point&) const = default;
};
// It stands in the namespace of its type, where argument-dependent lookup finds it from the
// runner's code. The same holds for the debug form of ParseError.
std::string debug_form(const Point& point) { return "Point(" + std::to_string(point.x) + ")"; }
// Its text would turn up in the message of the row that compares two points if the runner
// preferred operator<< to the debug form. No call is expected, hence the attribute against a
// warning of an unused function.
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Point&) { return out << "never shown"; }
}  // namespace geometry

namespace parsing {
// An error type of one's own, shown through its debug form.
struct ParseError {
    // The one part that the debug form shows, so a test can tell by the number which error reached
    // the message.
    int line;
};
std::string debug_form(const ParseError& error) { return "ParseError at line " + std::to_string(error.line); }
}  // namespace parsing

// The message the check raises, or nullopt when it passes. The failure text,
// which also goes to standard error, must hold the same message.
std::optional<std::string> raised_message(const std::function<void()>& check) {
    // The capture starts before the check runs, because the failure text is written while the
    // check fails. GoogleTest allows one capture of standard error at a time, so a caller must
    // have ended its own before it calls this.
    testing::internal::CaptureStderr();
    std::optional<std::string> message;
    try {
        // A check that passes simply returns, which leaves the message empty. A failing one leaves
        // by a CaseFailure, and the text is copied out of it because the exception object ends
        // with the handler.
        check();
    } catch (const runner::engine::CaseFailure& failure) {
        message = failure.message;
    }
    // Ends the capture on both paths, passed or failed, so that the next row can start its own.
    const std::string written = testing::internal::GetCapturedStderr();
    if (message) {
        // The message must stand in the written text as a whole and be followed by a line end;
        // whatever surrounds it there is left open. A passing check skips this, so what it writes
        // is not compared.
        EXPECT_NE(written.find(*message + "\n"), std::string::npos) << written;
    }
    return message;
}

// Builds the message common to the two-value checks. Both values are given as the runner shows
// them, so a text brings its own quotes: a condition of left < right with \"b\" and \"a\" gives a
// first line naming the condition, then one line for each value, with the colons aligned.
std::string two_values(const std::string& condition, const std::string& left, const std::string& right) {
    return "assertion `" + condition + "` failed\n  left: " + left + "\n right: " + right;
}

struct Row {
    // Printed by GoogleTest when the row fails, which tells the rows of one table apart.
    const char* why;
    // Wrapped in a function so that the check runs inside raised_message, under its capture and
    // its handler, and not while the table is being built.
    std::function<void()> check;
    // An empty text would be a different expectation from nullopt: it asks for a failure whose
    // message is empty.
    std::optional<std::string> message;  // nullopt: the check passes
};

// Runs the rows in order and goes on after a mismatch, since EXPECT_EQ does not leave the
// function. The rows run before this returns, so their lambdas may hold references to locals of
// the calling test. A row may also change such a local for the rows after it.
void expect_rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        // The trace lasts for one pass of the loop, so a mismatch carries the reason of its own
        // row and of no earlier one.
        SCOPED_TRACE(row.why);
        // Comparing optionals covers the four outcomes at once: a pass that should fail, a failure
        // that should pass, a wrong message and a match.
        EXPECT_EQ(raised_message(row.check), row.message);
    }
}

// At namespace scope, so that the lambdas without captures can read it.
const double nan = std::numeric_limits<double>::quiet_NaN();

// The strict checks are tried on equal values, where they must fail, and the others on equal
// values, where they must hold. C++'s own operator would convert -1 to 4294967295 beside 1u and
// turn both rows of mixed signedness around. The NaN row rules out a check of <= written as the
// negation of >, because nan > nan is false and its negation would pass.
TEST(Checks, ComparisonsPassAndFailAtTheirBoundaries) {
    expect_rows({
        {"not equal holds", [] { RUNNER_ASSERT_NE(1, 2); }, std::nullopt},
        {"not equal fails", [] { RUNNER_ASSERT_NE(3, 3); }, two_values("left != right", "3", "3")},
        {"less holds", [] { RUNNER_ASSERT_LT(1, 2); }, std::nullopt},
        {"less fails on equal values", [] { RUNNER_ASSERT_LT(2, 2); }, two_values("left < right", "2", "2")},
        {"less or equal holds on equal values", [] { RUNNER_ASSERT_LE(2, 2); }, std::nullopt},
        {"less or equal fails", [] { RUNNER_ASSERT_LE(3, 2); }, two_values("left <= right", "3", "2")},
        {"greater holds", [] { RUNNER_ASSERT_GT(3, 2); }, std::nullopt},
        {"greater fails on equal values", [] { RUNNER_ASSERT_GT(2, 2); }, two_values("left > right", "2", "2")},
        {"greater or equal holds on equal values", [] { RUNNER_ASSERT_GE(2, 2); }, std::nullopt},
        {"greater or equal fails", [] { RUNNER_ASSERT_GE(1, 2); }, two_values("left >= right", "1", "2")},
        {"integers of either signedness compare by value", [] { RUNNER_ASSERT_LT(-1, 1u); }, std::nullopt},
        {"and fail by value", [] { RUNNER_ASSERT_GT(-1, 1u); }, two_values("left > right", "-1", "1")},
        {"NaN is neither less nor greater", [] { RUNNER_ASSERT_LE(nan, nan); },
         two_values("left <= right", "nan", "nan")},
        {"texts compare by their bytes", [] { RUNNER_ASSERT_LT(std::string("b"), "a"); },
         two_values("left < right", "\"b\"", "\"a\"")},
        {"a message follows the condition", [] { RUNNER_ASSERT_NE(4, 4, "ids must differ"); },
         "assertion `left != right` failed: ids must differ\n  left: 4\n right: 4"},
    });
}

// The values at the boundary, 1.0, 1.5 and 0.5, are exact in binary, so the distance equals the
// tolerance without rounding. For integers the true distance counts: from -1 to 1u it is 2, which
// a tolerance of 2 admits. From -1 to 4294967295u it is 4294967296, although both have the same
// bits in 32 bits and would look equal after a conversion. A distance of 0 still exceeds a
// tolerance of -1, so even equal values fail.
TEST(Checks, NearnessHoldsWithinTheToleranceOnly) {
    // The failure names the rule in these fixed words, not the operands as written in the check.
    // The tolerance follows as a third line, which two_values does not write, so the rows append
    // it.
    const std::string near_condition = "|left - right| <= tolerance";
    expect_rows({
        {"within", [] { RUNNER_ASSERT_NEAR(0.1 + 0.2, 0.3, 1e-9); }, std::nullopt},
        {"exactly at the tolerance", [] { RUNNER_ASSERT_NEAR(1.0, 1.5, 0.5); }, std::nullopt},
        {"either side", [] { RUNNER_ASSERT_NEAR(1.5, 1.0, 0.5); }, std::nullopt},
        {"beyond", [] { RUNNER_ASSERT_NEAR(1.0, 1.25, 0.125); },
         two_values(near_condition, "1", "1.25") + "\n tolerance: 0.125"},
        {"NaN is near nothing", [] { RUNNER_ASSERT_NEAR(nan, nan, 1.0); },
         two_values(near_condition, "nan", "nan") + "\n tolerance: 1"},
        {"infinity is not near a finite value",
         [] { RUNNER_ASSERT_NEAR(std::numeric_limits<double>::infinity(), 1.0, 1e300); },
         two_values(near_condition, "inf", "1") + "\n tolerance: 1e+300"},
        {"unsigned values do not wrap",
         [] { RUNNER_ASSERT_NEAR(std::uint32_t{3}, std::uint32_t{5}, std::uint32_t{1}); },
         two_values(near_condition, "3", "5") + "\n tolerance: 1"},
        {"integers of either signedness by value", [] { RUNNER_ASSERT_NEAR(-1, 1u, 2); }, std::nullopt},
        {"and fail by value", [] { RUNNER_ASSERT_NEAR(-1, 4294967295u, 1); },
         two_values(near_condition, "-1", "4294967295") + "\n tolerance: 1"},
        {"a negative tolerance holds nothing", [] { RUNNER_ASSERT_NEAR(3, 3, -1); },
         two_values(near_condition, "3", "3") + "\n tolerance: -1"},
        {"with a message", [] { RUNNER_ASSERT_NEAR(10, 20, 5, "too far"); },
         "assertion `|left - right| <= tolerance` failed: too far\n  left: 10\n right: 20\n tolerance: 5"},
    });
}

// The right operand may be a text, a character or an element, and the left a text or a range. A
// character is shown by its number, so the missing semicolon appears as 59. The empty text is
// found in the empty text, yet not in a null C string, which has no text to search and is shown as
// 0x0.
TEST(Checks, ContainmentOfSubstringsCharactersAndElements) {
    // A variable of type const char*, so that the check receives a null C string and not a bare
    // nullptr.
    const char* no_text = nullptr;
    expect_rows({
        {"a substring", [] { RUNNER_ASSERT_CONTAINS(std::string("hello world"), "o w"); }, std::nullopt},
        {"the empty text is in every text", [] { RUNNER_ASSERT_CONTAINS("", ""); }, std::nullopt},
        {"a missing substring", [] { RUNNER_ASSERT_CONTAINS(std::string_view("hello"), std::string("Hello")); },
         two_values("left contains right", "\"hello\"", "\"Hello\"")},
        {"a character", [] { RUNNER_ASSERT_CONTAINS("a,b", ','); }, std::nullopt},
        {"a missing character", [] { RUNNER_ASSERT_CONTAINS("a,b", ';'); },
         two_values("left contains right", "\"a,b\"", "59")},
        {"a null C string holds nothing", [&] { RUNNER_ASSERT_CONTAINS(no_text, ""); },
         two_values("left contains right", "0x0", "\"\"")},
        {"an element",
         [] {
             // The parentheses around the vector are needed: braces do not group for the
             // preprocessor, which would split the list at its commas into several macro
             // arguments. The same holds for the other vectors, maps and results with a comma that
             // are written inside a check.
             RUNNER_ASSERT_CONTAINS((std::vector<int>{1, 2, 3}), 2);
         },
         std::nullopt},
        {"a missing element",
         [] {
             RUNNER_ASSERT_CONTAINS((std::vector<int>{1, 2, 3}), 4, "four is listed");
         },
         "assertion `left contains right` failed: four is listed\n  left: [1, 2, 3]\n right: 4"},
        {"an element of a range of texts",
         [] {
             // The elements are std::string and the value looked for is a C string, so the two
             // types need not be the same. Both are shown quoted.
             RUNNER_ASSERT_CONTAINS((std::vector<std::string>{"x", "y"}), "z");
         },
         two_values("left contains right", "[\"x\", \"y\"]", "\"z\"")},
        {"an empty range holds nothing", [] { RUNNER_ASSERT_CONTAINS(std::vector<int>{}, 0); },
         two_values("left contains right", "[]", "0")},
    });
}

// A failed equality of ordered ranges adds a line for the first index at which they part. Where
// one range is the beginning of the other, that index is the length of the shorter one, and the
// line gives both sizes in place of two elements. Optionals, pairs and tuples show their parts but
// add no such line. The character 'c' inside the tuple appears as 99.
TEST(Checks, FailedEqualityShowsPartsAndWhereRangesDiffer) {
    expect_rows({
        {"first differing element",
         [] {
             // Index 0 holds 1 on both sides and index 1 holds 2 against 5, so the line names
             // index 1 and leaves the equal elements after it unmentioned.
             RUNNER_ASSERT_EQ((std::vector<int>{1, 2, 3}), (std::vector<int>{1, 5, 3}));
         },
         two_values("left == right", "[1, 2, 3]", "[1, 5, 3]") + "\n first difference at index 1: left 2, right 5"},
        {"left ends first",
         [] {
             // Index 0 agrees and the left side has nothing at index 1, so the sizes are given.
             // The message says 1 element but 2 elements, so the wording follows the number.
             RUNNER_ASSERT_EQ((std::vector<int>{1}), (std::vector<int>{1, 2}));
         },
         two_values("left == right", "[1]", "[1, 2]") +
             "\n first difference at index 1: left has 1 element, right has 2"},
        {"elements shown in their own forms",
         [] {
             // The line end inside the second text is escaped both in the whole range and in the
             // line of the difference, which keeps each of them on one line.
             RUNNER_ASSERT_EQ((std::vector<std::string>{"a", "b"}), (std::vector<std::string>{"a", "c\n"}));
         },
         two_values("left == right", "[\"a\", \"b\"]", "[\"a\", \"c\\n\"]") +
             "\n first difference at index 1: left \"b\", right \"c\\n\""},
        {"nested ranges",
         [] {
             // The ranges are compared at the outer level: the left has a second, empty element
             // that the right lacks. The difference is therefore one of size at index 1, and
             // nothing is said of the inner ranges.
             RUNNER_ASSERT_EQ((std::vector<std::vector<int>>{{1}, {}}), (std::vector<std::vector<int>>{{1}}));
         },
         two_values("left == right", "[[1], []]", "[[1]]") +
             "\n first difference at index 1: left has 2 elements, right has 1"},
        {"a map is a range of pairs",
         [] {
             // The keys agree and the texts differ, so the pair as a whole is the differing
             // element and is shown with both of its parts.
             RUNNER_ASSERT_EQ((std::map<int, std::string>{{1, "a"}}), (std::map<int, std::string>{{1, "b"}}));
         },
         two_values("left == right", "[(1, \"a\")]", "[(1, \"b\")]") +
             "\n first difference at index 0: left (1, \"a\"), right (1, \"b\")"},
        {"an unordered set has no order to point into",
         [] { RUNNER_ASSERT_EQ((std::unordered_set<int>{7}), (std::unordered_set<int>{})); },
         two_values("left == right", "[7]", "[]")},
        {"equal ranges pass",
         [] {
             RUNNER_ASSERT_EQ((std::vector<int>{1, 2}), (std::vector<int>{1, 2}));
         },
         std::nullopt},
        {"optional with a value and without", [] { RUNNER_ASSERT_EQ(std::optional<int>(5), std::optional<int>()); },
         two_values("left == right", "optional(5)", "nullopt")},
        {"optional of a text",
         [] { RUNNER_ASSERT_EQ(std::optional<std::string>("x"), std::optional<std::string>("y")); },
         two_values("left == right", "optional(\"x\")", "optional(\"y\")")},
        {"pair", [] { RUNNER_ASSERT_EQ(std::make_pair(1, std::string("a")), std::make_pair(1, std::string("b"))); },
         two_values("left == right", "(1, \"a\")", "(1, \"b\")")},
        {"tuple", [] { RUNNER_ASSERT_EQ(std::make_tuple(true, 2.5, 'c'), std::make_tuple(false, 2.5, 'c')); },
         two_values("left == right", "(true, 2.5, 99)", "(false, 2.5, 99)")},
        {"empty tuples are equal", [] { RUNNER_ASSERT_EQ(std::tuple<>(), std::tuple<>()); }, std::nullopt},
        {"operator<< where there is no debug form", [] { RUNNER_ASSERT_EQ(money::Amount{1205}, money::Amount{1250}); },
         two_values("left == right", "12.05 EUR", "12.50 EUR")},
        {"operator<< inside a range",
         [] { RUNNER_ASSERT_EQ(std::vector<money::Amount>{{100}}, std::vector<money::Amount>{{101}}); },
         two_values("left == right", "[1.00 EUR]", "[1.01 EUR]") +
             "\n first difference at index 0: left 1.00 EUR, right 1.01 EUR"},
        {"the debug form wins over operator<<", [] { RUNNER_ASSERT_NE(geometry::Point{1}, geometry::Point{1}); },
         two_values("left != right", "Point(1)", "Point(1)")},
    });
}

// The right operand counts as expected and the left as actual, so lines with a minus come from the
// right and lines with a plus from the left. In the first row the left holds b and the right B,
// which gives -B and then +b. The diff appears when at least one side has several lines. A single
// line end after the only line does not make two, so \"x\\n\" against \"y\\n\" stays without one.
TEST(Checks, TextsOfSeveralLinesAddAUnifiedDiffFromExpectedToActual) {
    expect_rows({
        {"one changed line", [] { RUNNER_ASSERT_EQ(std::string("a\nb\nc\n"), "a\nB\nc\n"); },
         two_values("left == right", "\"a\\nb\\nc\\n\"", "\"a\\nB\\nc\\n\"") +
             "\n--- expected\n+++ actual\n@@ -1,3 +1,3 @@\n a\n-B\n+b\n c"},
        {"a second line on one side only", [] { RUNNER_ASSERT_EQ(std::string_view("one"), "one\ntwo"); },
         two_values("left == right", "\"one\"", "\"one\\ntwo\"") +
             // Lines that differ only in their line ends show them as escapes.
             "\n--- expected\n+++ actual\n@@ -1,2 +1,1 @@\n-one\\n\n-two\n\\ No newline at end of file\n+one\n"
             "\\ No newline at end of file"},
        {"one line with its line end is not several", [] { RUNNER_ASSERT_EQ(std::string("x\n"), "y\n"); },
         two_values("left == right", "\"x\\n\"", "\"y\\n\"")},
        {"with a message", [] { RUNNER_ASSERT_EQ(std::string("1\n2\n"), "1\n3\n", "report"); },
         "assertion `left == right` failed: report\n  left: \"1\\n2\\n\"\n right: \"1\\n3\\n\"\n--- expected\n"
         "+++ actual\n@@ -1,2 +1,2 @@\n 1\n-3\n+2"},
    });
}

// The error of a result is shown as a checked value is: in its debug form, the
// runner's (a text quoted) or its type's own, else through its operator<<,
// else by parts.
TEST(Checks, ResultChecksShowTheErrorInItsValueForm) {
    using runner::Err;
    using runner::Result;
    // The opening that RUNNER_REQUIRE_OK puts before the error. RUNNER_EXPECT_OK puts the caller's
    // context and a colon there instead, so its rows do not use this text.
    const std::string required = "a success value was required, but the result holds an error: ";
    // Where the result holds a value the check is an expression that yields it, as the first row
    // shows by comparing it with 7. The failing rows of that kind discard it with a cast to void.
    // The rows on Result<void, ...> have no value to discard.
    expect_rows({
        {"a value passes and is returned",
         [] { RUNNER_ASSERT_EQ(RUNNER_REQUIRE_OK((Result<int, std::string>(7))), 7); }, std::nullopt},
        {"a text error is quoted with escapes",
         [] { (void)RUNNER_REQUIRE_OK((Result<int, std::string>(Err{std::string("no \"port\"\n")}))); },
         required + "\"no \\\"port\\\"\\n\""},
        {"a text error of a result without a value",
         [] { RUNNER_REQUIRE_OK((Result<void, std::string>(Err{std::string("refused")}))); }, required + "\"refused\""},
        {"a success without a value passes", [] { RUNNER_REQUIRE_OK((Result<void, std::string>())); }, std::nullopt},
        {"an error type's own debug form",
         [] { (void)RUNNER_REQUIRE_OK((Result<int, parsing::ParseError>(Err{parsing::ParseError{3}}))); },
         required + "ParseError at line 3"},
        {"an error type's own debug form, without a value",
         [] { RUNNER_REQUIRE_OK((Result<void, parsing::ParseError>(Err{parsing::ParseError{4}}))); },
         required + "ParseError at line 4"},
        {"an error shown through its operator<<",
         [] { (void)RUNNER_REQUIRE_OK((Result<int, money::Amount>(Err{money::Amount{1205}}))); },
         required + "12.05 EUR"},
        {"an error shown by parts",
         [] {
             (void)RUNNER_REQUIRE_OK(
                 (Result<int, std::pair<int, std::string>>(Err{std::make_pair(2, std::string("x"))})));
         },
         required + "(2, \"x\")"},
        {"an input/output error in its debug form",
         [] {
             // The debug form gives the kind by its name and the message quoted, so both arguments
             // of the call can be read back from the failure.
             RUNNER_REQUIRE_OK((Result<void, runner::platform::IoError>(
                 Err{runner::platform::IoError::custom(runner::platform::IoErrorKind::NotFound, "gone")})));
         },
         required + "IoError { kind: NotFound, message: \"gone\" }"},
        {"the context, then a text error",
         [] {
             (void)RUNNER_EXPECT_OK((Result<int, std::string>(Err{std::string("no such key")})), "reading settings");
         },
         "reading settings: \"no such key\""},
        {"the context, then an error type's own debug form",
         [] { (void)RUNNER_EXPECT_OK((Result<int, parsing::ParseError>(Err{parsing::ParseError{9}})), "parsing"); },
         "parsing: ParseError at line 9"},
        {"a value with a context passes and is returned",
         [] {
             // The check stands inside another one, so this row proves two things: a success
             // passes, and the value it returns is the text v.
             RUNNER_ASSERT_EQ(RUNNER_EXPECT_OK((Result<std::string, parsing::ParseError>(std::string("v"))), "c"), "v");
         },
         std::nullopt},
    });
}

// A call is no comparison, so the message for is_even(3) repeats the condition as written and adds
// no values, whatever the body compares.
bool is_even(int number) { return number % 2 == 0; }

struct Counter {
    // Read through a null pointer in the conditions that must stop early, and named as a pointer
    // to member where such a value is shown by its type.
    int count;
};

// A message given to RUNNER_ASSERT was once taken as the right operand of a
// comma and the check always passed; two-value checks once compared integers
// with C++'s operator (so -1 == 4294967295u held) and C strings by address.
TEST(Checks, FaultsOnceHiddenByTheCheckForms) {
    // The letter z stands at index 2, so find returns 2 and not npos. The check against -1 must
    // then fail and show 2 and -1.
    const std::string text = "xyz";
    // An array with storage of its own, which holds the same text as second at another address. A
    // comparison of addresses would call the two unequal.
    const char first[] = "ab";
    // Owns the characters that second points to, so it must outlive the rows and stay unchanged
    // while they run.
    const std::string second_storage = "ab";
    const char* second = second_storage.c_str();
    // Two separate null variables of type const char*. They are equal to each other but unequal to
    // the empty text, and no order holds between them: <= fails here even though == passes.
    const char* null_text = nullptr;
    const char* other_null = nullptr;
    // For the mixed integers, C++'s operator would convert -1 to 4294967295 and find it equal. The
    // row with a char expects plain char to be signed, since it shows -1 beside 255. In the row on
    // is_same_v the preprocessor sees two commas, and the check still has to tell the one inside
    // the template arguments from the one before the message.
    expect_rows({
        {"a message after a false condition", [] { RUNNER_ASSERT(is_even(3), "3 is odd"); },
         "assertion failed: is_even(3): 3 is odd"},
        {"a message after a true condition", [] { RUNNER_ASSERT(is_even(4), "4 is even"); }, std::nullopt},
        {"a condition whose template arguments hold a comma, with a message",
         [] { RUNNER_ASSERT(std::is_same_v<int, long>, "not the same"); },
         "assertion failed: std::is_same_v<int, long>: not the same"},
        {"a comparison with a message", [] { RUNNER_ASSERT(1 + 1 == 3, "sums"); },
         "assertion failed: 1 + 1 == 3: sums\n  left: 2\n right: 3"},
        {"equality of integers by value", [] { RUNNER_ASSERT_EQ(-1, 4294967295u); },
         two_values("left == right", "-1", "4294967295")},
        {"inequality of integers by value", [] { RUNNER_ASSERT_NE(-1, 4294967295u); }, std::nullopt},
        {"npos is not -1", [&] { RUNNER_ASSERT_EQ(text.find('z'), -1); }, two_values("left == right", "2", "-1")},
        {"a condition's integers by value", [] { RUNNER_ASSERT(-1 == 4294967295u); },
         "assertion failed: -1 == 4294967295u\n  left: -1\n right: 4294967295"},
        {"characters against integers by value", [] { RUNNER_ASSERT_EQ(static_cast<char>(-1), 255u); },
         two_values("left == right", "-1", "255")},
        {"C strings of one text at two addresses", [&] { RUNNER_ASSERT_EQ(first, second); }, std::nullopt},
        {"C strings of two texts", [&] { RUNNER_ASSERT_EQ(second, "ac"); },
         two_values("left == right", "\"ab\"", "\"ac\"")},
        {"C strings ordered as texts", [&] { RUNNER_ASSERT_LT(second, first); },
         two_values("left < right", "\"ab\"", "\"ab\"")},
        {"two null C strings are equal", [&] { RUNNER_ASSERT_EQ(null_text, other_null); }, std::nullopt},
        {"a null C string is not the empty text", [&] { RUNNER_ASSERT_NE(null_text, ""); }, std::nullopt},
        {"a null C string is in no order", [&] { RUNNER_ASSERT_LE(null_text, other_null); },
         two_values("left <= right", "0x0", "0x0")},
        {"a condition compares C strings as texts", [&] { RUNNER_ASSERT(second == first); }, std::nullopt},
    });
}

// The values are shown when the condition is a single comparison. Operators that bind tighter are
// worked out first, so 2 * 3 + 1 < 4 - 1 shows 7 and 3, and 1 << 2 >= 8 shows 4 and 8. Conditions
// joined by && or ||, a bitwise and, a negation or a value alone keep just their text. The bitwise
// row fails because 6 & 1 is 0.
TEST(Checks, AConditionOfOneComparisonShowsItsValues) {
    const std::vector<int> values{1, 2};
    // Left null on purpose: the rows with && and || would read count through it if the check
    // evaluated the right side after the left had decided the result.
    const std::unique_ptr<Counter> none;
    expect_rows({
        {"sizes against a literal, with no warning of signedness", [&] { RUNNER_ASSERT(values.size() == 3); },
         "assertion failed: values.size() == 3\n  left: 2\n right: 3"},
        {"arithmetic binds before the comparison", [] { RUNNER_ASSERT(2 * 3 + 1 < 4 - 1); },
         "assertion failed: 2 * 3 + 1 < 4 - 1\n  left: 7\n right: 3"},
        {"shifts bind before the comparison", [] { RUNNER_ASSERT(1 << 2 >= 8); },
         "assertion failed: 1 << 2 >= 8\n  left: 4\n right: 8"},
        {"texts", [] { RUNNER_ASSERT(std::string("a") != "a"); },
         "assertion failed: std::string(\"a\") != \"a\"\n  left: \"a\"\n right: \"a\""},
        {"an optional against nullopt", [] { RUNNER_ASSERT(std::optional<int>(1) == std::nullopt); },
         "assertion failed: std::optional<int>(1) == std::nullopt\n  left: optional(1)\n right: nullopt"},
        {"a value alone keeps the text", [&] { RUNNER_ASSERT(values.empty()); }, "assertion failed: values.empty()"},
        {"&& keeps its short-circuit", [&] { RUNNER_ASSERT(none && none->count == 1); },
         "assertion failed: none && none->count == 1"},
        {"|| keeps its short-circuit", [&] { RUNNER_ASSERT(!none || none->count == 1); }, std::nullopt},
        {"bitwise and of the values", [] { RUNNER_ASSERT(6 & 1); }, "assertion failed: 6 & 1"},
        {"a negation", [] { RUNNER_ASSERT(!(1 == 1)); }, "assertion failed: !(1 == 1)"},
        {"a pointer", [&] { RUNNER_ASSERT(none); }, "assertion failed: none"},
        {"a passing comparison", [] { RUNNER_ASSERT(1 < 2); }, std::nullopt},
    });
}

// A non-fatal check records its failure and the code after it runs; outside
// a case's recording there is nothing to record into, so it raises.
TEST(Checks, NonFatalChecksRecordAndGoOn) {
    // This test captures by itself instead of going through raised_message, because the checks in
    // the block below do not raise and several messages come from one run.
    testing::internal::CaptureStderr();
    // Declared outside the block so that the messages outlive the recording.
    std::vector<std::string> recorded;
    // Stays false if one of the checks leaves the block by an exception.
    bool reached_end = false;
    {
        // The recording is in force while this object lives. The inner block ends it, so the row
        // at the end of the test runs with no recording around it.
        runner::engine::RecordedFailures failures;
        RUNNER_CHECK(1 == 2);
        // Passes, and must add nothing: four checks run here and three messages are expected.
        RUNNER_CHECK_EQ(3, 3);
        RUNNER_CHECK_CONTAINS(std::string("abc"), "z");
        // The expression throws nothing, which is itself the failure. The message names the
        // expression as written.
        RUNNER_CHECK_THROWS((void)0);
        reached_end = true;
        // Taken while the recording still exists, after the last check.
        recorded = failures.messages();
    }
    // Ends the capture before expect_rows below, which starts one for its row.
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(reached_end);
    // The order of the messages is the order in which the checks failed.
    EXPECT_EQ(recorded, (std::vector<std::string>{
                            "assertion failed: 1 == 2\n  left: 1\n right: 2",
                            two_values("left contains right", "\"abc\"", "\"z\""),
                            "assertion `(void)0 throws` failed\n expected: an exception\n   thrown: nothing",
                        }));
    // A recorded failure is also written to standard error, with the same message as a raised one.
    for (const std::string& message : recorded) EXPECT_NE(written.find(message + "\n"), std::string::npos);
    expect_rows({
        {"outside a case's recording", [] { RUNNER_CHECK_GT(1, 2); }, two_values("left > right", "1", "2")},
    });
}

// A check for a type accepts classes derived from it, and a check for a text wants the whole text,
// so boo does not match boom. The failure of a check inside the expression passes through
// unchanged, even where any exception would do: its message stays inner, and it counts neither as
// the exception that was asked for nor as one that was forbidden.
TEST(Checks, ExceptionChecksNameWhatWasExpectedAndThrown) {
    // Builds the message of a failed exception check. The first argument is the condition with its
    // words, such as throw_runtime() throws, and the other two describe what was asked for and
    // what came.
    const auto message = [](const std::string& first, const std::string& expected, const std::string& thrown) {
        return "assertion `" + first + "` failed\n expected: " + expected + "\n   thrown: " + thrown;
    };
    const auto throw_runtime = [] { throw std::runtime_error("boom"); };
    // Throws a char const*, which is not a std::exception and has no what(). The rows expect its
    // characters to serve as the text, both for matching and in the message.
    const auto throw_c_text = [] { throw "raw"; };
    expect_rows({
        {"any exception", [&] { RUNNER_ASSERT_THROWS(throw_runtime()); }, std::nullopt},
        {"a thrown C string is a text", [&] { RUNNER_ASSERT_THROWS_WITH(throw_c_text(), "raw"); }, std::nullopt},
        {"a base type matches", [&] { RUNNER_ASSERT_THROWS_AS(throw_runtime(), std::exception); }, std::nullopt},
        {"another type", [&] { RUNNER_ASSERT_THROWS_AS(throw_runtime(), std::logic_error); },
         message("throw_runtime() throws", "std::logic_error", "std::runtime_error with text \"boom\"")},
        {"the text must be equal, not contained", [&] { RUNNER_ASSERT_THROWS_WITH(throw_runtime(), "boo"); },
         message("throw_runtime() throws", "an exception with text \"boo\"", "std::runtime_error with text \"boom\"")},
        {"a text and a type", [&] { RUNNER_ASSERT_THROWS_WITH_AS(throw_runtime(), "boom", std::runtime_error); },
         std::nullopt},
        {"nothing thrown", [] { RUNNER_ASSERT_THROWS_WITH_AS((void)1, "x", std::runtime_error); },
         message("(void)1 throws", "std::runtime_error with text \"x\"", "nothing")},
        {"no exception", [&] { RUNNER_ASSERT_NOTHROW(throw_c_text()); },
         message("throw_c_text() throws nothing", "no exception", "char const* with text \"raw\"")},
        {"a failed check inside the expression is not its exception",
         [] { RUNNER_ASSERT_THROWS(RUNNER_FAIL("inner")); }, "inner"},
        {"nor inside a check of no exception", [] { RUNNER_CHECK_NOTHROW(RUNNER_FAIL("inner")); }, "inner"},
        {"nor for a typed check", [] { RUNNER_ASSERT_THROWS_AS(RUNNER_FAIL("inner"), std::exception); }, "inner"},
    });
}

TEST(Checks, ContextLinesFollowEveryFailureOfTheirScope) {
    // Shared by the rows, and the second one sets it to 5. The first row expects 1, so the two
    // cannot change places.
    int attempt = 1;
    const std::string name = "ada";
    expect_rows({
        {"a text and a variable, in order",
         [&] {
             // The context lines follow the message in the order in which they were set up. A text
             // stands as given, and a variable appears as its name, := and its value, quoted if it
             // is a text.
             RUNNER_INFO("while parsing");
             RUNNER_CAPTURE(attempt);
             RUNNER_CAPTURE(name);
             RUNNER_ASSERT_EQ(attempt, 2);
         },
         two_values("left == right", "1", "2") + "\nwhile parsing\nattempt := 1\nname := \"ada\""},
        {"the value when the failure happens",
         [&] {
             // The variable holds 1 here and 5 when the check fails, and the message shows 5. The
             // value is therefore read at the failure and not at this line.
             RUNNER_CAPTURE(attempt);
             attempt = 5;
             RUNNER_FAIL("stop");
         },
         "stop\nattempt := 5"},
        {"gone after its scope",
         [] {
             { RUNNER_INFO("inner"); }
             // The inner block has closed by now, so its context must be absent from this failure.
             RUNNER_ASSERT(false);
         },
         "assertion failed: false"},
    });
}

namespace tools {
// No debug form, no operator<<, no parts.
struct Handle {
    // Differs between the handles so that the equality fails, but does not appear in the message,
    // where both sides read the same.
    int id;
    // Makes the type usable in the checks of equality and containment, though it cannot be shown.
    bool operator==(const Handle&) const = default;
};
}  // namespace tools

TEST(Checks, AValueWithoutAFormIsShownByItsTypesName) {
    using runner::Err;
    using runner::Result;
    const std::vector<int> values{1};
    // Asked of the runner's own functions, because the spelling of the type's name depends on the
    // compiler. The rows then test where the placeholder appears, and the check after them tests
    // how it looks.
    static const std::string handle = runner::placeholder_form(runner::type_signature<tools::Handle>());
    expect_rows({
        {"a type of one's own", [] { RUNNER_ASSERT_EQ(tools::Handle{1}, tools::Handle{2}); },
         two_values("left == right", handle, handle)},
        {"the error of a result", [] { RUNNER_REQUIRE_OK((Result<void, tools::Handle>(Err{tools::Handle{3}}))); },
         "a success value was required, but the result holds an error: " + handle},
        {"inside a range", [] { RUNNER_ASSERT_CONTAINS(std::vector<tools::Handle>{{1}}, tools::Handle{2}); },
         two_values("left contains right", "[" + handle + "]", handle)},
    });
    // The name is the compiler's, which spells the anonymous namespace its own way.
    EXPECT_TRUE(handle.starts_with("<") && handle.ends_with("::tools::Handle>")) << handle;
    // A bare nullopt has the same form as an optional without a value.
    EXPECT_EQ(runner::value_form(std::nullopt), "nullopt");
    // A pointer to member, which could become a bool, names its type too.
    const std::string member = runner::value_form(&Counter::count);
    // Only the two ends are compared, since the part between them holds the anonymous namespace as
    // the compiler spells it.
    EXPECT_TRUE(member.starts_with("<int ") && member.ends_with("Counter::*>")) << member;
    const std::string iterator = runner::value_form(values.begin());
    // The iterator is shown by its type and not by the element it points to. The expected name is
    // that of the vector iterator in libstdc++.
    EXPECT_TRUE(iterator.starts_with("<__gnu_cxx::__normal_iterator<")) << iterator;
}

// Each check names the position of its own first character.
TEST(Checks, AFailureNamesThePositionOfTheCheck) {
    // Runs one failing check and returns the line and column that its failure carries. If nothing
    // is raised, the location stays as it was constructed.
    const auto position = [](const std::function<void()>& check) {
        // Keeps the failure texts out of the output of this test; what was written is dropped
        // after the check.
        testing::internal::CaptureStderr();
        runner::SourceLocation where;
        try {
            check();
        } catch (const runner::engine::CaseFailure& failure) {
            where = failure.where;
        }
        (void)testing::internal::GetCapturedStderr();
        return std::make_pair(where.line(), where.column());
    };
    // The first row of the table stands two lines below this one and each row takes exactly one
    // line, so row i is expected at first + i. A line put in between, or a row broken in two,
    // would shift the expected numbers. Each check must also begin at the same column.
    const unsigned first = __LINE__ + 2;
    const std::pair<unsigned, unsigned> positions[] = {
        position([] { RUNNER_ASSERT_NE(1, 1); }),
        position([] { RUNNER_ASSERT_LT(1, 1); }),
        position([] { RUNNER_ASSERT_LE(2, 1); }),
        position([] { RUNNER_ASSERT_GT(1, 1); }),
        position([] { RUNNER_ASSERT_GE(1, 2); }),
        position([] { RUNNER_ASSERT_NEAR(1, 3, 1); }),
        position([] { RUNNER_ASSERT_CONTAINS("a", "b"); }),
        position([] { RUNNER_ASSERT_EQ((std::vector<int>{1}), (std::vector<int>{})); }),
        position([] { RUNNER_REQUIRE_OK((runner::Result<void, std::string>(runner::Err{std::string()}))); }),
        position([] { RUNNER_EXPECT_OK((runner::Result<int, std::string>(runner::Err{std::string()})), "c"); }),
        position([] { RUNNER_ASSERT(1 + 1 == 3); }),
        position([] { RUNNER_CHECK_EQ(1, 2); }),
        position([] { RUNNER_CHECK(false, "message"); }),
        position([] { RUNNER_ASSERT_THROWS((void)0); }),
        position([] { RUNNER_CHECK_THROWS_AS((void)0, std::exception); }),
        position([] { RUNNER_ASSERT_NOTHROW(throw 1); }),
    };
    // "        position([] { " is 22 characters long.
    for (unsigned i = 0; i < std::size(positions); ++i)
        EXPECT_EQ(positions[i], std::make_pair(first + i, 23u)) << "row " << i;
}

}  // namespace
