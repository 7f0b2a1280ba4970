/*
 * Checks the XML document JunitReporter builds, and how junit_names splits a case name into class
 * and test name. The declaration goes out at run_start; results are then held back until
 * run_finish, because the suite element opens with totals known only at the end. RecordedRun plays
 * the part of the run driver: it stores descriptors, passes results on and keeps the counters that
 * run_finish later reads. Expected documents are put together from the declaration, suite_opening,
 * the case elements and the closing text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>

#include "runner/report/junit_reporter.hpp"
#include "tests/runner/report/string_output.hpp"

namespace runner::report {
namespace {

using namespace std::chrono_literals;
using engine::CaseKind;
using testing::case_named;
using testing::report_for;
using testing::StringOutput;

// No line break follows the declaration, as the whole document stays on one line.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Ends with the single line break of the document, which the reporter sends as a write of its own.
const std::string closing = "<system-out/><system-err/></testsuite></testsuites>\n";

// Builds the opening tags for the given counts. The errors count is fixed at 0, since failing
// cases are reported as failures, and the space before the closing bracket belongs to the expected
// text.
std::string suite_opening(int failures, int tests, int skipped) {
    return "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
           std::to_string(failures) + "\" tests=\"" + std::to_string(tests) + "\" skipped=\"" +
           std::to_string(skipped) + "\" >";
}

// Only the last write may hold a line break, and it is the document's single "\n".
void expect_one_line_document(const StringOutput& output) {
    // Must come first and be fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(output.writes.empty());
    EXPECT_EQ(output.writes.back(), "\n");
    // Comparing i + 1 with the size leaves out the last write without subtracting from an unsigned
    // number.
    for (std::size_t i = 0; i + 1 < output.writes.size(); ++i)
        EXPECT_EQ(output.writes[i].find('\n'), std::string::npos) << output.writes[i];
    EXPECT_EQ(output.flushes, 0u);
}

TEST(JunitReporter, EmptyRunIsACompleteDocument) {
    StringOutput output;
    JunitReporter reporter(output);
    ASSERT_TRUE(reporter.run_start(0, std::nullopt));
    // The declaration is already out before any result exists, so a reader of a run that is cut
    // short sees at least that.
    EXPECT_EQ(output.text(), declaration) << "the declaration alone, with nothing after it";
    auto passed = reporter.run_finish(engine::RunState{});
    ASSERT_TRUE(passed);
    EXPECT_TRUE(passed.value());
    EXPECT_EQ(output.text(), declaration + suite_opening(0, 0, 0) + closing);
    expect_one_line_document(output);
}

// Feeds results the way the run driver does: each case_result sees the state
// without its case, which is counted afterwards. The descriptors stay alive
// until the document is finished, as the case table does in a run: the
// reporter keeps pointers to them.
struct RecordedRun {
    // A deque does not move its elements when it grows at the end, so pointers to earlier
    // descriptors stay valid. A vector could reallocate and leave the reporter with dangling ones.
    std::deque<engine::CaseDescriptor> descriptors;
    StringOutput output;
    // Has to stand after output, because members are initialised in the order of declaration and
    // the reporter is built on it.
    JunitReporter reporter{output};
    engine::RunState state;

    void result(const engine::CaseDescriptor& descriptor, const engine::CaseOutcome& outcome,
                std::optional<engine::Duration> time, std::string_view captured) {
        // Copies the descriptor first, so tests can pass a temporary, and reports the stored copy,
        // not the argument.
        const engine::CaseDescriptor& kept = descriptors.emplace_back(descriptor);
        ASSERT_TRUE(reporter.case_result(report_for(kept, outcome, time, std::string(captured)), state));
        // Counting comes after the report, and each outcome lands in one counter. A time limit
        // counts as a failure through is_failure, which is why four failures are expected below:
        // broken, silent_break, said and slow.
        if (std::holds_alternative<engine::Passed>(outcome)) ++state.passed;
        if (engine::is_failure(outcome)) ++state.failed;
        if (std::holds_alternative<engine::Ignored>(outcome)) ++state.ignored;
        if (std::holds_alternative<engine::Measured>(outcome)) ++state.measured;
    }
};

TEST(JunitReporter, OneElementPerOutcomeInCompletionOrder) {
    // Both settings run the same cases. Only the element of "chatty", a passing case with output,
    // may differ between them.
    for (bool show_output : {false, true}) {
        RecordedRun run;
        run.state.total = 8;
        run.state.show_output = show_output;
        ASSERT_TRUE(run.reporter.run_start(8, 5));
        ASSERT_TRUE(run.reporter.case_start(case_named("p")));
        // Start and timeout events have no place in the document; the check for a single write
        // further down proves that they add nothing.
        ASSERT_TRUE(run.reporter.case_timeout(case_named("p")));
        run.result(case_named("quiet"), engine::Passed{}, std::nullopt, "");
        run.result(case_named("chatty"), engine::Passed{}, std::nullopt, "hello\n");
        run.result(case_named("broken"), engine::Failed{}, std::nullopt, "\nthread 'broken'\n");
        run.result(case_named("silent_break"), engine::Failed{}, std::nullopt, "");
        run.result(case_named("said"), engine::FailedWithMessage{"a \"quote\" & a\nbreak"}, std::nullopt, "out");
        // Output of a case over its time limit is left out even with show_output on, unlike that
        // of other failures.
        run.result(case_named("slow"), engine::TimeLimitExceeded{}, std::nullopt, "never shown");
        // An ignored case gets no element. It shows up only in skipped="1" and in the total of 8,
        // so the document holds seven elements for eight cases.
        run.result(case_named("skipped", CaseKind::Integration), engine::Ignored{}, std::nullopt, "");
        // For a benchmark the time attribute is the sum of the samples, 123.5, taken as it is. Its
        // class name gets the prefix "benchmark::".
        engine::BenchSamples samples{.median = 2, .min = 1, .max = 3, .sum = 123.5, .mb_per_second = 9};
        run.result(case_named("bench"), engine::Measured{samples}, std::nullopt, "");
        EXPECT_EQ(run.output.writes.size(), 1u) << "nothing is written between the declaration and the end";

        auto passed = run.reporter.run_finish(run.state);
        ASSERT_TRUE(passed);
        EXPECT_FALSE(passed.value());
        // A line break in captured output closes the CDATA block, is written as &#xA; and opens a
        // new block. "hello\n" therefore ends with an empty block, and the document stays on one
        // line.
        std::string chatty = show_output ? "<testcase classname=\"integration\" name=\"chatty\" time=\"0\">"
                                           "<system-out><![CDATA[hello]]>&#xA;<![CDATA[]]></system-out></testcase>"
                                         : "<testcase classname=\"integration\" name=\"chatty\" time=\"0\"/>";
        EXPECT_EQ(run.output.text(),
                  declaration + suite_opening(4, 8, 1) +
                      "<testcase classname=\"integration\" name=\"quiet\" time=\"0\"/>" + chatty +
                      "<testcase classname=\"integration\" name=\"broken\" time=\"0\"><failure type=\"assert\"/>"
                      "<system-out><![CDATA[]]>&#xA;<![CDATA[thread 'broken']]>&#xA;<![CDATA[]]></system-out>"
                      "</testcase>"
                      "<testcase classname=\"integration\" name=\"silent_break\" time=\"0\">"
                      "<failure type=\"assert\"/></testcase>"
                      "<testcase classname=\"integration\" name=\"said\" time=\"0\">"
                      "<failure message=\"a &quot;quote&quot; &amp; a&#xA;break\" type=\"assert\"/>"
                      "<system-out><![CDATA[out]]></system-out></testcase>"
                      "<testcase classname=\"integration\" name=\"slow\" time=\"0\"><failure type=\"timeout\"/>"
                      "</testcase>"
                      "<testcase classname=\"benchmark::integration\" name=\"bench\" time=\"123.5\" />" +
                      closing)
            << "show_output " << show_output;
        expect_one_line_document(run.output);
    }
}

TEST(JunitReporter, TimesInShortestPlainSeconds) {
    RecordedRun run;
    run.state.total = 3;
    ASSERT_TRUE(run.reporter.run_start(3, std::nullopt));
    // The time given here is printed in plain decimal seconds, while a case without one shows
    // time="0", as the tests around this one expect.
    run.result(case_named("a"), engine::Passed{}, 1500ms, "");
    run.result(case_named("b"), engine::Passed{}, 123us, "");
    run.result(case_named("c"), engine::Failed{}, 2s, "");
    ASSERT_TRUE(run.reporter.run_finish(run.state));
    EXPECT_EQ(run.output.text(),
              declaration + suite_opening(1, 3, 0) +
                  "<testcase classname=\"integration\" name=\"a\" time=\"1.5\"/>"
                  "<testcase classname=\"integration\" name=\"b\" time=\"0.000123\"/>"
                  "<testcase classname=\"integration\" name=\"c\" time=\"2\"><failure type=\"assert\"/></testcase>" +
                  closing);
}

TEST(JunitReporter, AwkwardNamesAndOutputStayWellFormed) {
    RecordedRun run;
    run.state.total = 1;
    ASSERT_TRUE(run.reporter.run_start(1, std::nullopt));
    // In the name, quote, "<" and "&" become entities while ">" may stay. The bytes 01 and FF each
    // turn into U+FFFD, as XML can hold neither. In the output, "]]>" would end the CDATA block
    // early, so it is cut after "]]" and the rest goes into a new block; "<?" is cut between its
    // two characters in the same way. The escape byte and U+FFFF are also replaced.
    run.result(case_named("n\"<&>\n\x01\xFF"), engine::Failed{}, std::nullopt, "]]><?\x1b[0m\xEF\xBF\xBF\n");
    ASSERT_TRUE(run.reporter.run_finish(run.state));
    EXPECT_EQ(run.output.text(),
              declaration + suite_opening(1, 1, 0) +
                  "<testcase classname=\"integration\" name=\"n&quot;&lt;&amp;>&#xA;\xEF\xBF\xBD\xEF\xBF\xBD\" "
                  "time=\"0\"><failure type=\"assert\"/><system-out><![CDATA[]]]]><![CDATA[><]]><![CDATA[?"
                  "\xEF\xBF\xBD[0m\xEF\xBF\xBD]]>&#xA;<![CDATA[]]></system-out></testcase>" +
                  closing);
    expect_one_line_document(run.output);
}

TEST(JunitReporter, FinishEmptiesTheStoredResults) {
    RecordedRun run;
    run.state.total = 1;
    // There was no run_start, so the declaration is missing from this output and the second
    // document begins at the suite.
    run.result(case_named("once"), engine::Passed{}, std::nullopt, "");
    ASSERT_TRUE(run.reporter.run_finish(run.state));
    run.output.writes.clear();
    // The second finish still shows tests="1", because the counts come from the state, but no case
    // element, because the first finish used up the stored results.
    ASSERT_TRUE(run.reporter.run_finish(run.state));
    EXPECT_EQ(run.output.text(), suite_opening(0, 1, 0) + closing);
}

TEST(JunitReporter, WriteErrorStopsTheDocumentWhereItFailed) {
    RecordedRun run;
    run.state.total = 2;
    ASSERT_TRUE(run.reporter.run_start(2, std::nullopt));
    run.result(case_named("a"), engine::Passed{}, std::nullopt, "");
    run.result(case_named("b"), engine::Passed{}, std::nullopt, "");
    // Writes 0 to 3 pass and the fifth, the element of case "b", is refused. Nothing may follow
    // it, not even the closing tags.
    run.output.refuse_from_write = 4;  // declaration, testsuites, testsuite, first case
    auto finished = run.reporter.run_finish(run.state);
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().kind, platform::IoErrorKind::BrokenPipe);
    EXPECT_EQ(run.output.text(),
              declaration + suite_opening(0, 2, 0) + "<testcase classname=\"integration\" name=\"a\" time=\"0\"/>");
}

TEST(JunitReporter, ListingAndDoctestTimesKeepToOneLine) {
    StringOutput output;
    JunitReporter reporter(output);
    // Listing has no form in this format: the three calls succeed and write nothing.
    ASSERT_TRUE(reporter.discovery_start());
    ASSERT_TRUE(reporter.case_discovered(case_named("x"), "test"));
    ASSERT_TRUE(reporter.discovery_finish(engine::ListingState{}));
    EXPECT_TRUE(output.writes.empty());
    ASSERT_TRUE(reporter.merged_doctest_times(1.5, 0.25));
    EXPECT_EQ(output.text(), "<report total_time=\"1.5\" compilation_time=\"0.25\"></report>");
}

TEST(JunitNames, ByCaseKind) {
    // Only unit names are split, at the last "::" outside a template type: "parser::tokens::empty"
    // gives "parser::tokens" and "empty". If nothing would be left for the class, as in
    // "::leading", the class is "unit" and the name stays whole. The row with (1 > 2) has two
    // opening and three closing brackets, so merely counting brackets cannot find where the type
    // starts. The other kinds use a fixed class and the full name.
    const struct {
        CaseKind kind;
        const char* name;
        const char* class_name;
        const char* test_name;
    } cases[] = {
        {CaseKind::Integration, "golden_setup", "integration", "golden_setup"},
        {CaseKind::Integration, "mod::inner", "integration", "mod::inner"},
        {CaseKind::Unit, "parser::tokens::empty", "parser::tokens", "empty"},
        {CaseKind::Unit, "flat", "unit", "flat"},
        {CaseKind::Unit, "::leading", "unit", "::leading"},
        // A template case's type is one part, whatever "::" and brackets it holds.
        {CaseKind::Unit, "starts_empty::<std::string>", "starts_empty", "<std::string>"},
        {CaseKind::Unit, "suite::sizes::<std::map<int, std::pair<a::b, c>>>", "suite::sizes",
         "<std::map<int, std::pair<a::b, c>>>"},
        {CaseKind::Unit, "::<int>", "unit", "::<int>"},
        {CaseKind::Unit, "holds::<c<int, (1 > 2)>::type>", "holds", "<c<int, (1 > 2)>::type>"},
        // Not a template case's type: ends in ">" without "::<" before its bracket.
        {CaseKind::Unit, "compare::a<b>", "compare", "a<b>"},
        {CaseKind::Unit, "shift::x>>", "shift", "x>>"},
        {CaseKind::Documentation, "lib.cpp - add (line 3)", "doctest", "lib.cpp - add (line 3)"},
        {CaseKind::Unknown, "a::b", "test", "a::b"},
    };
    for (const auto& c : cases) {
        JunitNames names = junit_names(case_named(c.name, c.kind));
        EXPECT_EQ(names.class_name, c.class_name) << c.name;
        EXPECT_EQ(names.test_name, c.test_name) << c.name;
    }
}

TEST(JunitNames, ATableOfItsOwnNamesTheClassWhateverTheKind) {
    for (CaseKind kind : {CaseKind::Integration, CaseKind::Unit, CaseKind::Unknown}) {
        engine::CaseDescriptor descriptor = case_named("sorts::lines", kind);
        // A class given by the descriptor wins over the one derived from the kind. It also turns
        // off the split, so even the unit case keeps "sorts::lines" and is not cut to "lines".
        descriptor.report_class = "tests/sort_cases";
        JunitNames names = junit_names(descriptor);
        EXPECT_EQ(names.class_name, "tests/sort_cases");
        EXPECT_EQ(names.test_name, "sorts::lines") << "the whole name, as the class is given";
    }
}

}  // namespace
}  // namespace runner::report
