// Each print operation of print_operations.hpp, captured by the runner and on
// the plain C library, row by row: the answer, the errno left behind and the
// bytes that reached the streams are the same, or the operation is one the
// capture documentation names as not exact, and then it gives what its row
// says instead.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/runner/capture/print_operations.hpp"
#include "tests/runner/support/suite_process.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace runner::test_support {
namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Record lines by operation name.
std::map<std::string, std::string> records(const std::string& lines) {
    std::map<std::string, std::string> by_name;
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) by_name[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return by_name;
}

class PrintOperations : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ChildResult plain_run = run_child(PRINT_OPERATIONS_PLAIN, {});
        ASSERT_EQ(plain_run.status, 0) << plain_run.err;
        plain_ = new std::map<std::string, std::string>(records(plain_run.out));

        TemporaryDirectory directory;
        const std::string record = (directory.path() / "record").string();
        const EnvironmentChanges changes{{"PRINT_OPERATIONS_RECORD", record}};
        ChildResult captured_run =
            run_child(PRINT_OPERATIONS_SUITE, {"--test-threads", "1", "print_operation::"}, changes);
        ASSERT_EQ(captured_run.status, 0) << captured_run.out << captured_run.err;
        // Standard error on /dev/full; the reports still reach standard output.
        ChildResult uncaptured_run = run_child("/bin/sh",
                                               {"-c", "exec \"$0\" \"$@\" 2>/dev/full", PRINT_OPERATIONS_SUITE,
                                                "--no-capture", "--test-threads", "1", "uncaptured_operation::"},
                                               changes);
        ASSERT_EQ(uncaptured_run.status, 0) << uncaptured_run.out;
        captured_ = new std::map<std::string, std::string>(records(read_file(record)));
    }

    static void TearDownTestSuite() {
        delete plain_;
        delete captured_;
        plain_ = captured_ = nullptr;
    }

    static std::map<std::string, std::string>* plain_;
    static std::map<std::string, std::string>* captured_;
};

std::map<std::string, std::string>* PrintOperations::plain_ = nullptr;
std::map<std::string, std::string>* PrintOperations::captured_ = nullptr;

TEST_F(PrintOperations, EachBehavesCapturedAsOnThePlainCLibraryOrIsNamedAsNotExact) {
    ASSERT_NE(plain_, nullptr);
    const std::string documentation = read_file(CAPTURE_DOCUMENTATION);
    for (const print_operations::Operation& operation : print_operations::operations) {
        SCOPED_TRACE(operation.name);
        ASSERT_EQ(plain_->count(operation.name), 1u);
        ASSERT_EQ(captured_->count(operation.name), 1u);
        const std::string& plain = plain_->at(operation.name);
        const std::string& captured = captured_->at(operation.name);
        if (*operation.captured_instead == '\0') {
            EXPECT_EQ(captured, plain);
        } else {
            EXPECT_EQ(captured, operation.captured_instead);
            EXPECT_NE(captured, plain) << "the operation is exact now: take it off the documentation's list";
            EXPECT_NE(documentation.find(operation.documented_as), std::string::npos) << operation.documented_as;
        }
    }
}

// The plain rows that show what the capture must match are what the C
// library is known to do, so that a row cannot pass by both sides being
// wrong the same way.
TEST_F(PrintOperations, ThePlainCLibraryAnswersAsKnown) {
    ASSERT_NE(plain_, nullptr);
    const struct {
        const char* name;
        const char* record;
    } known[] = {
        {"puts", "5 EDOM \"line\\n\""},
        {"printf_after_wprintf", "-1 EDOM \"wide\\n\""},
        {"fputs_after_wprintf", "-1 EDOM \"wide\\n\""},
        {"wprintf_after_printf", "-1 EDOM \"narrow\\n\""},
        {"fwide_after_wprintf", "1 EDOM \"wide\\n\""},
        {"fwide_after_printf", "-1 EDOM \"narrow\\n\""},
        {"wprintf_encoding_error", "-1 EILSEQ \"before \""},
        {"fprintf_stderr_full", "-1 ENOSPC \"\""},
        {"printf_after_reopened_for_reading", "-1 EBADF \"\""},
    };
    for (const auto& row : known) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(plain_->count(row.name), 1u);
        EXPECT_EQ(plain_->at(row.name), row.record);
    }
    const std::string long_wide = plain_->at("wprintf_longer_than_2_26");
    EXPECT_EQ(long_wide.substr(0, long_wide.find(' ')), std::to_string(print_operations::long_wide_width + 1));
}

}  // namespace
}  // namespace runner::test_support
