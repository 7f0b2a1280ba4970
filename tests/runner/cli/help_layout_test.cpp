// The layout rules of the help listing on a small table made for them; the
// real help text is compared whole with its expected file elsewhere.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "runner/cli/help_text.hpp"

namespace runner::cli {
namespace {

// The option listing of `table`: the lines between "Options:" and the explanations.
std::string listing_of(const std::vector<OptionSpec>& table) {
    std::string text = help_text("prog", table);
    std::string_view head = "Usage: prog [OPTIONS] [FILTERS...]\n\nOptions:\n";
    EXPECT_TRUE(text.starts_with(head));
    // The first of the three line ends closes the last entry; the other two make the blank lines
    // before the explanations.
    std::size_t end = text.find("\n\n\nThe FILTER string");
    EXPECT_NE(end, std::string::npos);
    // The + 1 keeps the line end of the last entry. The head has 45 characters, so for the single
    // entry "        --list          L" the line end is at 70 and the length is 70 + 1 - 45 = 26.
    return text.substr(head.size(), end + 1 - head.size());
}

// OptionSpec holds views; texts built at run time are kept here for the whole test run.
std::string_view kept(std::string text) {
    // A deque leaves its elements in place when it grows at the end, so views handed out earlier
    // stay valid. A vector would move its strings, and a short string holds its characters inside
    // the object.
    static std::deque<std::string> texts;
    return texts.emplace_back(std::move(text));
}

// Every flag made here has the same id, so a table may hold an id twice, as the one with "shown"
// and "too" does.
OptionSpec flag(std::string_view long_name, std::string_view description) {
    return {OptionId::List, '\0', long_name, Arity::Flag, "", description, false};
}

struct LayoutCase {
    std::string why;
    std::vector<OptionSpec> table;
    std::string listing;
};

const std::vector<LayoutCase>& layout_cases() {
    // Descriptions start at column 24, and their further lines are indented by as much. The row
    // limit counts the description alone: 50 letters and " bbb" make 54 and fit, while " c" would
    // make 56 and so starts a new row.
    const std::string pad24(24, ' ');
    static const std::vector<LayoutCase> cases = {
        {"a head of 23 characters is padded to 24",
         {{OptionId::Z, 'Z', "", Arity::Value, "unstable-options", "Enable:\nsecond line", false}},
         "    -Z unstable-options Enable:\n" + pad24 + "second line\n"},
        {"a head of exactly 24 characters moves the description down",
         {flag("abcdefghijklmnopqrs", "Text")},  // 8 + 2 + 19 + 1 trailing space
         "        --abcdefghijklmnopqrs \n" + pad24 + "Text\n"},
        {"a short and a long name",
         {{OptionId::Help, 'h', "help", Arity::Flag, "", "Display", false}},
         "    -h, --help          Display\n"},
        {"a value option shows its hint",
         {{OptionId::Logfile, '\0', "logfile", Arity::Value, "PATH", "Write", false}},
         "        --logfile PATH  Write\n"},
        {"a flag with a hint does not show it",
         {{OptionId::List, '\0', "list", Arity::Flag, "IGNORED", "L", false}},
         "        --list          L\n"},
        {"hidden options are not listed",
         {flag("shown", "Shown"),
          {OptionId::List, '\0', "hidden", Arity::Flag, "", "Hidden", true},
          flag("too", "Too")},
         "        --shown         Shown\n        --too           Too\n"},
        {"runs of blanks collapse, empty lines and outer white space vanish",
         {flag("color", "  \n first   line \n\n\tsecond\tline  \n  ")},
         "        --color         first line\n" + pad24 + "second line\n"},
        {"words fill rows of at most 54 characters",
         // 54 characters exactly on the first row, then the next word starts a new one.
         {flag("wrap", kept(std::string(50, 'a') + " bbb c"))},
         "        --wrap          " + std::string(50, 'a') + " bbb\n" + pad24 + "c\n"},
        {"a word longer than a row stands alone",
         {flag("long", kept("x " + std::string(60, 'y') + " z"))},
         "        --long          x\n" + pad24 + std::string(60, 'y') + "\n" + pad24 + "z\n"},
    };
    return cases;
}

TEST(HelpLayout, EntriesFollowTheColumnAndRowRules) {
    for (const LayoutCase& c : layout_cases()) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(listing_of(c.table), c.listing);
    }
}

TEST(HelpLayout, ProgramNameIsShownAsPassed) {
    // The name is neither quoted nor replaced: one with a blank stays as it is, and an empty one
    // leaves two blanks after "Usage:".
    for (std::string_view name : {"/usr/local/bin/my suite", "", "./golden_yop"}) {
        std::string text = help_text(name, option_table());
        EXPECT_TRUE(text.starts_with("Usage: " + std::string(name) + " [OPTIONS] [FILTERS...]\n\nOptions:\n")) << text;
    }
}

TEST(HelpLayout, RealTableListsEveryOptionButTheHiddenOne) {
    std::string text = help_text("p", option_table());
    for (const OptionSpec& spec : option_table()) {
        // The blank at the end keeps a name from matching the start of a longer one, such as
        // --shuffle in --shuffle-seed. An option without a long name is looked up by its letter.
        std::string head = spec.long_name.empty() ? "-" + std::string(1, spec.short_name) + " "
                                                  : "--" + std::string(spec.long_name) + " ";
        // Comparing with !spec.hidden checks both directions: a listed option must appear and a
        // hidden one must not.
        EXPECT_EQ(text.find(head) != std::string::npos, !spec.hidden) << head;
    }
    // Searched without dashes, so that no description may mention the hidden spelling either;
    // "no-capture" does not contain it.
    EXPECT_EQ(text.find("nocapture"), std::string::npos);
}

}  // namespace
}  // namespace runner::cli
