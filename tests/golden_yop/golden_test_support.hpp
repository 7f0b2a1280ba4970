#pragma once

#include "runner/engine/case_descriptor.hpp"
#include "tests/runner/support/temporary_directory.hpp"

// Helpers of the golden suite's tests: private environment and temporary
// directory settings, calling cases as the runner does, and finding checks in
// the suite's sources.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "runner/engine/case_registration.hpp"
#include "runner/engine/failure.hpp"
#include "tests/runner/support/captured_failure.hpp"
#include "tests/runner/support/scoped_environment.hpp"

namespace golden_test {

// A private, empty directory that stands in for the system's temporary
// directory (TMPDIR) while the object lives, so that a test sees exactly the
// homes its cases leave behind. Removed with its contents at the end.
class ScratchTempDir {
public:
    ScratchTempDir() : tmpdir_("TMPDIR", directory_.path().string()) {}
    ScratchTempDir(const ScratchTempDir&) = delete;
    ScratchTempDir& operator=(const ScratchTempDir&) = delete;

    const std::filesystem::path& path() const { return directory_.path(); }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    runner::test_support::TemporaryDirectory directory_;  // made before TMPDIR points at it
    runner::test_support::ScopedEnvironment tmpdir_;
};

// The cases this test executable holds, in name order, registered as the suite registers them.
inline const std::vector<runner::engine::CaseDescriptor>& golden_cases() {
    static const std::vector<runner::engine::CaseDescriptor> cases = runner::engine::registered_cases();
    return cases;
}

inline const runner::engine::CaseDescriptor& case_named(std::string_view name) {
    for (const auto& row : golden_cases())
        if (row.name == name) return row;
    throw std::runtime_error("no case named " + std::string(name));
}

// Runs the case's entry as the runner does: the entry's own answer, or the failure it raised.
struct CaseCall {
    runner::engine::EntryResult result;
    std::optional<runner::engine::CaseFailure> failure;
};

inline CaseCall call_case(std::string_view name) {
    CaseCall call;
    runner::test_support::Raised raised =
        runner::test_support::capture_failure([&] { call.result = case_named(name).entry.plain(); });
    call.failure = raised.failure;
    return call;
}

inline std::vector<std::string> source_lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Where a check stands in a source file: the 1-based line and column of the
// first character of the call to `callee`.
struct CallPosition {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

// The call to `callee` nearest above (or on) the only line that holds `snippet`.
inline CallPosition call_position(const std::vector<std::string>& lines, std::string_view snippet,
                                  std::string_view callee) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(snippet) == std::string::npos) continue;
        if (found) throw std::runtime_error("snippet found twice: " + std::string(snippet));
        found = i;
    }
    if (!found) throw std::runtime_error("snippet not found: " + std::string(snippet));
    std::string call = std::string(callee) + "(";
    for (std::size_t i = *found + 1; i-- > 0;) {
        std::size_t at = lines[i].find(call);
        if (at == std::string::npos) continue;
        return {static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(at + 1)};
    }
    throw std::runtime_error("no call to " + std::string(callee) + " above " + std::string(snippet));
}

// The failure was raised by the call to `callee` near `snippet` in `file`
// (relative to the project folder, as failure texts show it).
inline void expect_raised_at(const runner::engine::CaseFailure& failure, std::string_view file,
                             std::string_view snippet, std::string_view callee) {
    CallPosition position = call_position(source_lines(std::filesystem::path(PROJECT_FOLDER) / file), snippet, callee);
    EXPECT_EQ(std::string_view(failure.where.file_name()), file);
    EXPECT_EQ(failure.where.line(), position.line) << "raised at the wrong check, snippet: " << snippet;
    EXPECT_EQ(failure.where.column(), position.column) << "not the check's first character, snippet: " << snippet;
}

}  // namespace golden_test

namespace golden_test {

// One case run against a tool with one fault, and what must come of it.
struct FaultRow {
    const char* case_name;
    const char* fault;  // what the broken tool spoils (BROKEN_YOP_FAULT)
    // The failure's whole message; empty when the case must pass.
    std::string message;
    // Where the failure is raised: a text unique to the check's lines, the
    // called primitive and the file (the suite's source when empty).
    const char* snippet = nullptr;
    const char* callee = nullptr;
    const char* file = "tests/golden_yop.cpp";
};

inline void expect_case_outcome(const FaultRow& row) {
    SCOPED_TRACE(std::string(row.case_name) + " with fault " + row.fault);
    ScratchTempDir temp;
    runner::test_support::ScopedEnvironment fault("BROKEN_YOP_FAULT", row.fault);
    CaseCall call = call_case(row.case_name);
    if (row.message.empty()) {
        EXPECT_FALSE(call.failure) << call.failure->message;
        EXPECT_EQ(call.result, std::nullopt);
    } else if (call.failure) {
        EXPECT_EQ(call.failure->message, row.message);
        expect_raised_at(*call.failure, row.file, row.snippet, row.callee);
    } else {
        ADD_FAILURE() << "the case passed; expected: " << row.message;
    }
    EXPECT_TRUE(temp.entries().empty()) << "the case left its home behind";
}

inline std::string exit_mismatch(const std::string& key, int left, int right) {
    return "assertion `left == right` failed: exit code mismatch for " + key + "\n  left: " + std::to_string(left) +
           "\n right: " + std::to_string(right);
}

}  // namespace golden_test
