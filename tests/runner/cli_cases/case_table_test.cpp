/*
 * Checks how a folder of case folders becomes a sorted table of cases, and how the inputs of one
 * case become the command that runs the tool. The table tests build real folders; one that cannot
 * be read gives an error text in place of a table. The command tests need no files, since
 * tool_command works from a CaseInputs value and the path of a home, and they show how env changes
 * are laid over the home variables.
 */
#include "cli_cases/case_table.hpp"

#include <gtest/gtest.h>

#include "cli_cases/case_inputs.hpp"
#include "cli_cases/case_run.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace {

using runner::test_support::TemporaryDirectory;

TEST(CaseTable, HasOneCaseForEachFolderSortedByNameAtItsCmdFile) {
    TemporaryDirectory cases;
    // Only folders directly below count, with or without a cmd file: "no cmd" becomes a case, the
    // folder "empty" inside it does not.
    for (const char* name : {"b", "a space", "\xC3\xA9t\xC3\xA9", "A", "no cmd/empty"})
        std::filesystem::create_directories(cases.path() / name);
    cases.write_file("README", "a plain file is no case");
    // Nor is files/, which every case gets in its home.
    cases.write_file("files/shared", "");
    cases.write_file("elsewhere/x", "");
    // A link to a folder is a case like any other, whereas a link named files inside a case folder
    // is refused.
    std::filesystem::create_directory_symlink(cases.path() / "elsewhere", cases.path() / "linked");

    auto table = cli_cases::case_table(cases.path(), "tool");
    ASSERT_TRUE(table) << table.error();
    std::vector<std::string> names;
    for (const auto& descriptor : table.value()) {
        names.push_back(descriptor.name);
        EXPECT_EQ(descriptor.source_file, (cases.path() / descriptor.name / "cmd").string());
        EXPECT_EQ(std::tie(descriptor.start_line, descriptor.start_col), std::make_tuple(1u, 1u));
        EXPECT_EQ(descriptor.entry.kind, runner::engine::CaseEntry::Kind::Plain);
        EXPECT_EQ(descriptor.report_class, cases.path().string()) << "JUnit tells the folders of cases apart";
    }
    // The names were collected in table order, so this checks the sorting too. It goes by bytes: A
    // comes before "a space", and the name that starts with the byte C3 is last.
    const std::vector<std::string> expected{"A", "a space", "b", "elsewhere", "linked", "no cmd", "\xC3\xA9t\xC3\xA9"};
    EXPECT_EQ(names, expected);
}

TEST(CaseTable, NamesAreOneLineOfUnicodeTextWhateverTheFolderIsCalled) {
    // Doubling a backslash keeps names apart: a folder with the four characters \xff in its name
    // shows two backslashes, so it cannot be taken for one holding the byte FF.
    const struct {
        const char* folder;
        const char* name;
    } cases[] = {
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"bad\xFF"
         "name",
         "bad\\xffname"},
        {"bad\xFE"
         "name",
         "bad\\xfename"},
        {"two\nlines", "two\\nlines"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"back\\slash", "back\\\\slash"},
    };
    for (const auto& c : cases) EXPECT_EQ(cli_cases::case_name(c.folder), c.name) << c.folder;
}

TEST(CaseTable, AFolderThatCannotBeReadIsOneLineNamingIt) {
    TemporaryDirectory cases;
    auto missing = cli_cases::case_table(cases.path() / "missing", "tool");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              "cannot read the case folders in " + (cases.path() / "missing").string() + ": No such file or directory");
    cases.write_file("plain", "");
    auto plain = cli_cases::case_table(cases.path() / "plain", "tool");
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error(),
              "cannot read the case folders in " + (cases.path() / "plain").string() + ": Not a directory");
}

TEST(CaseCommand, RunsTheToolInItsHomeWithTheEnvLinesAppliedInOrder) {
    cli_cases::CaseInputs inputs{
        .arguments = {"-n", ""},
        .environment = {{"A", "1"},
                        {"B", std::nullopt},
                        {"A", "2"},
                        {"B", "3"},
                        {"HOME", std::nullopt},
                        {"C", "4"},
                        {"C", std::nullopt}},
        .input = "in",
        .time_limit = std::chrono::milliseconds(1500),
    };
    const runner::golden::ToolCommand command = cli_cases::tool_command("/bin/tool", inputs, "/tmp/home");
    EXPECT_EQ(command.program, "/bin/tool");
    EXPECT_EQ(command.arguments, inputs.arguments);
    // HOME is absent because its removal in env overrides the default. A has only its later value,
    // and C is gone because its removal follows its setting.
    const std::vector<std::pair<std::string, std::string>> environment{
        {"USERPROFILE", "/tmp/home"}, {"A", "2"}, {"B", "3"}};
    EXPECT_EQ(command.environment, environment);
    // A removal stays in force for inherited variables only; a later setting of the same name wins.
    EXPECT_EQ(command.removed, (std::vector<std::string>{"B", "HOME", "C"}));
    EXPECT_EQ(command.input, "in");
    EXPECT_EQ(command.working_directory, "/tmp/home");
    EXPECT_EQ(command.time_limit, std::chrono::milliseconds(1500));
}

TEST(CaseCommand, SetsTheHomeVariablesUnlessEnvSaysOtherwise) {
    // Default inputs bring no changes, so both home variables keep the home path, nothing is
    // removed and there is no time limit.
    const runner::golden::ToolCommand command = cli_cases::tool_command("tool", {}, "/tmp/h\xC3\xA9");
    const std::vector<std::pair<std::string, std::string>> environment{{"HOME", "/tmp/h\xC3\xA9"},
                                                                       {"USERPROFILE", "/tmp/h\xC3\xA9"}};
    EXPECT_EQ(command.environment, environment);
    EXPECT_TRUE(command.removed.empty());
    EXPECT_EQ(command.working_directory, "/tmp/h\xC3\xA9");
    EXPECT_EQ(command.time_limit, std::nullopt);
}

}  // namespace
