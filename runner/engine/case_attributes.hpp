#pragma once

#include <string>
#include <utility>

namespace runner::engine {

// What a case declaration names: the parts of a case that its attributes are
// made of. Kept apart from case_descriptor.hpp so that declaring a case needs
// no more than strings: <optional> alone costs a one-case file a twentieth of
// its compile time, and more where a type holding one is completed.

class Bencher;
struct CaseDescriptor;
struct CaseEntry;

// Picks a case's time thresholds and its JUnit class name.
enum class CaseKind { Unit, Integration, Documentation, Unknown };

// Whether a case passes only by raising a failure.
struct PanicExpectation {
    enum class Kind { None, Expected, ExpectedWithText };
    Kind kind = Kind::None;
    std::string required_text;  // only for ExpectedWithText

    // Out of line, as the attribute makers are: every file of cases reads
    // this header, and a body here that makes a string costs each of them.
    static PanicExpectation none();
    static PanicExpectation expected();
    static PanicExpectation expected_with(std::string text);
};

}  // namespace runner::engine
