#pragma once

#include <optional>
#include <string>
#include <utility>

namespace runner::engine {

// What a case declaration names: the parts of a case that its attributes and
// its body's result are made of. Kept apart from case_descriptor.hpp so that
// declaring a case needs no more than strings and optionals.

class Bencher;
struct CaseDescriptor;
struct CaseEntry;

// What a plain case's entry returns: nothing on success, or a failure message.
using EntryResult = std::optional<std::string>;

// Picks a case's time thresholds and its JUnit class name.
enum class CaseKind { Unit, Integration, Documentation, Unknown };

// Whether a case passes only by raising a failure.
struct PanicExpectation {
    enum class Kind { None, Expected, ExpectedWithText };
    Kind kind = Kind::None;
    std::string required_text;  // only for ExpectedWithText

    static PanicExpectation none() { return {}; }
    static PanicExpectation expected() { return {Kind::Expected, {}}; }
    static PanicExpectation expected_with(std::string text) {
        return {Kind::ExpectedWithText, std::move(text)};
    }
};

}  // namespace runner::engine
