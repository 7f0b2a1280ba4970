/*
 * Checks how terminfo capability strings, a small stack language over at most nine parameters, are
 * expanded, and how padding requests are taken out of text. The checks are mostly tables whose
 * rows give a string and the exact result or error text, so a reworded message fails here just as
 * a changed result does. Table rows that are expanded get a new set of variables, which keeps them
 * independent of their order. One test instead hands the same set to two calls, because what
 * survives between calls is its subject. Expansion leaves padding in place; its removal is checked
 * as a separate step.
 */
#include "runner/terminal/terminfo_expand.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace runner::terminal {
namespace {

std::string expand_ok(std::string_view capability, const std::vector<TerminfoValue>& parameters) {
    TerminfoVariables variables;
    auto expanded = expand_terminfo(capability, parameters, variables);
    EXPECT_TRUE(expanded) << capability << ": " << (expanded ? "" : expanded.error());
    return expanded ? expanded.value() : "<error>";
}

// The texts are plain C strings and end at their first NUL, so a row cannot hold a NUL in its
// capability or its expected result.
struct ExpansionCase {
    const char* capability;
    std::vector<TerminfoValue> parameters;
    const char* expected;
    const char* why;
};

// Operators pop their right operand first: %{7}%{2}%- pushes 7, then 2, and must give 7 - 2 = 5,
// not -5. Subtraction, division and remainder are the rows that would reveal swapped operands;
// addition and multiplication cannot.
TEST(TerminfoExpand, FollowsTheStackLanguage) {
    using V = std::vector<TerminfoValue>;
    // The colour rows near the end trace a whole else-if chain. With 9, the test 9 < 8 fails and 9
    // < 16 holds, so the output is "9" followed by 9 - 8 = 1, giving 91. With 200 both tests fail
    // and the last else part writes 38;5;200. In the final row the parameters are all missing and
    // count as 0, so the optional attributes are skipped and the last conditional takes its else
    // part, \017.
    const ExpansionCase cases[] = {
        {"\x1b[m", {}, "\x1b[m", "text without escapes passes through"},
        {"100%%", {}, "100%", "%% is a percent sign"},
        {"\x1b[3%p1%dm", {V::value_type{1}}, "\x1b[31m", "the common setaf"},
        {"%p1%d", {}, "0", "a missing parameter is 0"},
        {"%p9%d", {V::value_type{1}}, "0", "the ninth parameter exists"},
        {"%p1%d", {V::value_type{-42}}, "-42", "negative numbers"},
        {"%p1%d", {V::value_type{INT32_MIN}}, "-2147483648", "the smallest number"},
        {"%p1%o %p1%x %p1%X", {V::value_type{255}}, "377 ff FF", "octal and hexadecimal"},
        {"%p1%x", {V::value_type{-1}}, "ffffffff", "hexadecimal shows the 32-bit pattern"},
        {"%p1%#x %p1%#o %p2%#x", {V::value_type{255}, V::value_type{0}}, "0xff 0377 0", "alternate forms"},
        {"[%p1%3d][%p1%03d][%p1%:-3d]", {V::value_type{7}}, "[  7][007][7  ]", "width, zero padding, left alignment"},
        {"[%p1%:+d][%p1% d][%p2%:+d]", {V::value_type{7}, V::value_type{-7}}, "[+7][ 7][-7]", "sign flags"},
        {"[%p1%.3d][%p1%5.3d][%p2%.0d]", {V::value_type{7}, V::value_type{0}}, "[007][  007][]", "precision"},
        {"[%p1%s][%p1%6s][%p1%:-6s][%p1%.2s]",
         {V::value_type{std::string("abc")}},
         "[abc][   abc][abc   ][ab]",
         "texts with width and precision"},
        {"%p1%c%p2%c", {V::value_type{65}, V::value_type{0x142}}, "AB", "%c writes the low byte"},
        {"%'x'%d", {}, "120", "character constant"},
        {"%{1234}%d", {}, "1234", "integer constant"},
        {"%{7}%{2}%+%d %{7}%{2}%-%d %{7}%{2}%*%d %{7}%{2}%/%d %{7}%{2}%m%d",
         {},
         "9 5 14 3 1",
         "arithmetic takes its operands in order"},
        {"%p1%{1}%+%d", {V::value_type{INT32_MAX}}, "-2147483648", "arithmetic wraps in 32 bits"},
        {"%p1%p2%/%d", {V::value_type{INT32_MIN}, V::value_type{-1}}, "-2147483648", "division overflow wraps"},
        {"%{12}%{10}%&%d %{12}%{10}%|%d %{12}%{10}%^%d", {}, "8 14 6", "bit operations"},
        {"%{1}%{2}%=%d%{1}%{2}%<%d%{1}%{2}%>%d", {}, "010", "comparisons"},
        {"%{3}%{0}%A%d%{3}%{4}%A%d%{0}%{0}%O%d%{0}%{5}%O%d", {}, "0101", "logical and, or"},
        {"%{0}%!%d%{5}%!%d%{0}%~%d", {}, "10-1", "logical and bit complement"},
        {"%i%p1%d;%p2%d;%p3%d",
         {V::value_type{1}, V::value_type{2}, V::value_type{3}},
         "2;3;3",
         "%i adds one to the first two parameters only"},
        {"%p1%l%d", {V::value_type{std::string("hello")}}, "5", "%l pushes a text's length"},
        {"%p1%Pa%ga%ga%+%d", {V::value_type{21}}, "42", "dynamic variable"},
        {"%gz%d", {}, "0", "an unset variable is 0"},
        {"%?%p1%tyes%;.", {V::value_type{1}}, "yes.", "condition true, no else"},
        {"%?%p1%tyes%;.", {V::value_type{0}}, ".", "condition false, no else"},
        {"%?%p1%tyes%eno%;", {V::value_type{0}}, "no", "else part"},
        {"%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%e%p1%{3}%=%tthree%eother%;",
         {V::value_type{3}},
         "three",
         "else-if chain reaches its third branch"},
        {"%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", {V::value_type{9}}, "other", "else-if chain falls through"},
        {"%?%p1%t[%?%p2%tA%eB%;]%e<%?%p2%tC%eD%;>%;",
         {V::value_type{0}, V::value_type{1}},
         "<C>",
         "a nested conditional in a skipped then-part is stepped over"},
        {"%?%p1%t[%?%p2%tA%eB%;]%e<%?%p2%tC%eD%;>%;",
         {V::value_type{1}, V::value_type{0}},
         "[B]",
         "a nested conditional in a taken then-part runs"},
        {"%?%p1%t%'%'%c%;!", {V::value_type{0}}, "!", "a skipped character constant may be a %"},
        {"%?%p1%tunfinished", {V::value_type{0}}, "", "an unfinished conditional just ends"},
        {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
         {V::value_type{9}},
         "\x1b[91m",
         "256-colour setaf, bright colour"},
        {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
         {V::value_type{200}},
         "\x1b[38;5;200m",
         "256-colour setaf, indexed colour"},
        {"\x1b[0%?%p6%t;1%;%?%p2%t;4%;%?%p1%p3%|%t;7%;%?%p4%t;5%;m%?%p9%t\016%e\017%;$<2>",
         {},
         "\x1b[0m\017$<2>",
         "sgr without parameters; padding is left to without_padding"},
    };
    for (const ExpansionCase& c : cases) {
        // The row's reason is printed on a mismatch, as several rows share the same capability and
        // differ only in their parameters.
        EXPECT_EQ(expand_ok(c.capability, c.parameters), c.expected) << c.why;
    }
}

// Both calls use the same variables object. The first stores 5 under A and under a; the second
// gets no parameters, so a 5 in its output can only come from the stored A, while a must read as
// unset and print 0.
TEST(TerminfoExpand, UppercaseVariablesPersistAndLowercaseOnesDoNot) {
    TerminfoVariables variables;
    const std::vector<TerminfoValue> five{TerminfoValue{5}};
    // An ASSERT, because the second call has nothing to show if the first did not store its
    // values.
    ASSERT_TRUE(expand_terminfo("%p1%PA%p1%Pa", five, variables));
    auto later = expand_terminfo("%gA%d,%ga%d", {}, variables);
    ASSERT_TRUE(later);
    EXPECT_EQ(later.value(), "5,0");
}

// Each row must fail with exactly this message, so the table also fixes which error wins when a
// string could be refused in more than one way.
TEST(TerminfoExpand, RefusesStringsThatCannotBeExpanded) {
    const std::vector<TerminfoValue> text{TerminfoValue{std::string("abc")}};
    struct Case {
        const char* capability;
        std::vector<TerminfoValue> parameters;
        const char* expected_error;
    };
    // Rows about formats push %{1} first, so that the stack is not empty and the complaint must be
    // about the format itself. In "%p1%{1}%+" the text lies below the number, so the operand
    // popped second has its type checked too. The rows with 99999 show that some limit on width
    // and precision exists, but not where it lies.
    const Case cases[] = {
        {"abc%", {}, "the string ends inside a % escape"},
        {"%d", {}, "stack underflow"},
        {"%{1}%+", {}, "stack underflow"},
        {"%t", {}, "stack underflow"},
        {"%Pa", {}, "stack underflow"},
        {"%p0", {}, "%p needs a parameter number from 1 to 9"},
        {"%p", {}, "%p needs a parameter number from 1 to 9"},
        {"%P1", {}, "%P needs a variable name from a to z or A to Z"},
        {"%g", {}, "%g needs a variable name from a to z or A to Z"},
        {"%'a", {}, "a %' character constant is not closed"},
        {"%'ab", {}, "a %' character constant is not closed"},
        {"%{12", {}, "a %{ integer constant is not closed"},
        {"%{1a}", {}, "a %{ integer constant holds a character that is not a digit"},
        {"%{}", {}, "a %{ integer constant has no digits"},
        {"%{1}%{0}%/", {}, "division by zero"},
        {"%{1}%{0}%m", {}, "division by zero"},
        {"%{1}%s", {}, "%s needs a text on the stack, but found a number"},
        {"%p1%d", text, "%d needs a number on the stack, but found a text"},
        {"%p1%{1}%+", text, "%+ needs a number on the stack, but found a text"},
        {"%p1%t", text, "%t needs a number on the stack, but found a text"},
        {"%p1%c", text, "%c needs a number on the stack, but found a text"},
        {"%{1}%l", {}, "%l needs a text on the stack, but found a number"},
        {"%z", {}, "unknown escape %z"},
        {"%{1}%5q", {}, "unknown format conversion %q"},
        {"%{1}%5", {}, "the string ends inside a % format"},
        {"%{1}%99999d", {}, "a format width or precision is too large"},
        {"%{1}%.99999d", {}, "a format width or precision is too large"},
    };
    for (const Case& c : cases) {
        TerminfoVariables variables;
        auto expanded = expand_terminfo(c.capability, c.parameters, variables);
        // Stops the test at the first string that is wrongly accepted, since the next line reads
        // an error that would not be there.
        ASSERT_FALSE(expanded) << c.capability;
        EXPECT_EQ(expanded.error(), c.expected_error) << c.capability;
    }
}

// A request is "$<", a figure, optional "*" and "/" marks, and ">". The figure may have a decimal
// part and may even start with the point, as in $<.5>. Anything that falls short of this form is
// ordinary text and must come through unchanged, including a lone "$" directly after a removed
// request.
TEST(TerminfoExpand, PaddingRequestsAreRemovedAndLookalikesKept) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"\x1b[m\017$<2>", "\x1b[m\017"},
        {"a$<100/>b", "ab"},
        {"a$<5*>b$<1.5*/>c$<.5>d", "abcd"},
        {"$<>", "$<>"},    // no delay figure
        {"$<x>", "$<x>"},  // not a number
        {"$<5", "$<5"},    // not closed
        {"$5>", "$5>"},    // no opening bracket
        {"cost: $<2>$", "cost: $"},
    };
    for (const Case& c : cases) EXPECT_EQ(without_padding(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace runner::terminal
