/*
 * Turns a case body that answers an int status into a descriptor the runner can run. The entry's
 * lambda calls the body and passes its status through termination_result, which gives an empty
 * result for 0 and a failure text otherwise.
 */
#include "tests/golden_yop/case_row.hpp"

#include <filesystem>

namespace golden {

runner::engine::EntryResult termination_result(int status) {
    if (status == 0) return std::nullopt;
    return "the test returned a termination value with a non-zero status code (" + std::to_string(status) +
           ") which indicates a failure";
}

runner::engine::CaseDescriptor golden_row(std::string_view name, std::uint64_t line, std::uint64_t column,
                                          CaseBody body) {
    // The end column is one past the name: golden_setup, 12 characters from column 13, ends at 25.
    return runner::engine::CaseDescriptor{
        .name = std::string(name),
        .ignore = false,
        .ignore_message = std::nullopt,
        // Written with the build platform's separator: tests\golden_yop.cpp on Windows.
        .source_file = std::filesystem::path("tests/golden_yop.cpp").make_preferred().string(),
        .start_line = line,
        .start_col = column,
        .end_line = line,
        .end_col = column + name.size(),
        .should_panic = runner::engine::PanicExpectation::none(),
        .compile_fail = false,
        .no_run = false,
        .kind = runner::engine::CaseKind::Integration,
        .entry = runner::engine::CaseEntry::plain_case([body] { return termination_result(body()); }),
    };
}

}  // namespace golden
