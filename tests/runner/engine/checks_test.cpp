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
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "runner/platform/io_error.hpp"
#include "runner/runner.hpp"
#include "runner/vocabulary/result.hpp"

namespace {

namespace money {
// Shown through its operator<<, having no debug form.
struct Amount {
    long cents;
    bool operator==(const Amount&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Amount& amount) {
    return out << amount.cents / 100 << "." << (amount.cents % 100 < 10 ? "0" : "") << amount.cents % 100 << " EUR";
}
}  // namespace money

namespace geometry {
// A debug form wins over an operator<<.
struct Point {
    int x;
    bool operator==(const Point&) const = default;
};
std::string debug_form(const Point& point) { return "Point(" + std::to_string(point.x) + ")"; }
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Point&) { return out << "never shown"; }
}  // namespace geometry

namespace parsing {
// An error type of one's own, shown through its debug form.
struct ParseError {
    int line;
};
std::string debug_form(const ParseError& error) { return "ParseError at line " + std::to_string(error.line); }
}  // namespace parsing

// The message the check raises, or nullopt when it passes. The failure text,
// which also goes to standard error, must hold the same message.
std::optional<std::string> raised_message(const std::function<void()>& check) {
    testing::internal::CaptureStderr();
    std::optional<std::string> message;
    try {
        check();
    } catch (const runner::engine::CaseFailure& failure) {
        message = failure.message;
    }
    const std::string written = testing::internal::GetCapturedStderr();
    if (message) {
        EXPECT_NE(written.find(*message + "\n"), std::string::npos) << written;
    }
    return message;
}

std::string two_values(const std::string& condition, const std::string& left, const std::string& right) {
    return "assertion `" + condition + "` failed\n  left: " + left + "\n right: " + right;
}

struct Row {
    const char* why;
    std::function<void()> check;
    std::optional<std::string> message;  // nullopt: the check passes
};

void expect_rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(raised_message(row.check), row.message);
    }
}

const double nan = std::numeric_limits<double>::quiet_NaN();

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

TEST(Checks, NearnessHoldsWithinTheToleranceOnly) {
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
        {"with a message", [] { RUNNER_ASSERT_NEAR(10, 20, 5, "too far"); },
         "assertion `|left - right| <= tolerance` failed: too far\n  left: 10\n right: 20\n tolerance: 5"},
    });
}

TEST(Checks, ContainmentOfSubstringsCharactersAndElements) {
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
             RUNNER_ASSERT_CONTAINS((std::vector<std::string>{"x", "y"}), "z");
         },
         two_values("left contains right", "[\"x\", \"y\"]", "\"z\"")},
        {"an empty range holds nothing", [] { RUNNER_ASSERT_CONTAINS(std::vector<int>{}, 0); },
         two_values("left contains right", "[]", "0")},
    });
}

TEST(Checks, FailedEqualityShowsPartsAndWhereRangesDiffer) {
    expect_rows({
        {"first differing element",
         [] {
             RUNNER_ASSERT_EQ((std::vector<int>{1, 2, 3}), (std::vector<int>{1, 5, 3}));
         },
         two_values("left == right", "[1, 2, 3]", "[1, 5, 3]") + "\n first difference at index 1: left 2, right 5"},
        {"left ends first",
         [] {
             RUNNER_ASSERT_EQ((std::vector<int>{1}), (std::vector<int>{1, 2}));
         },
         two_values("left == right", "[1]", "[1, 2]") +
             "\n first difference at index 1: left has 1 element, right has 2"},
        {"elements shown in their own forms",
         [] {
             RUNNER_ASSERT_EQ((std::vector<std::string>{"a", "b"}), (std::vector<std::string>{"a", "c\n"}));
         },
         two_values("left == right", "[\"a\", \"b\"]", "[\"a\", \"c\\n\"]") +
             "\n first difference at index 1: left \"b\", right \"c\\n\""},
        {"nested ranges",
         [] {
             RUNNER_ASSERT_EQ((std::vector<std::vector<int>>{{1}, {}}), (std::vector<std::vector<int>>{{1}}));
         },
         two_values("left == right", "[[1], []]", "[[1]]") +
             "\n first difference at index 1: left has 2 elements, right has 1"},
        {"a map is a range of pairs",
         [] {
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
    const std::string required = "a success value was required, but the result holds an error: ";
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
             RUNNER_ASSERT_EQ(RUNNER_EXPECT_OK((Result<std::string, parsing::ParseError>(std::string("v"))), "c"), "v");
         },
         std::nullopt},
    });
}

// Each check names the position of its own first character.
TEST(Checks, AFailureNamesThePositionOfTheCheck) {
    const auto position = [](const std::function<void()>& check) {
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
    };
    // "        position([] { " is 22 characters long.
    for (unsigned i = 0; i < std::size(positions); ++i)
        EXPECT_EQ(positions[i], std::make_pair(first + i, 23u)) << "row " << i;
}

}  // namespace
