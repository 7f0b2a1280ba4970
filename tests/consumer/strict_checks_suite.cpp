// Every form of check, each passing, in a suite built with the warnings a
// strict user turns on (-Wall -Wextra -Wconversion -Wsign-compare -Werror)
// and the runner's headers read as the suite's own, not as system headers:
// no runner header may warn in a user's build. Sizes against int literals,
// signed against unsigned, characters against integers: what a port writes.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/runner.hpp"

namespace {

struct Token {
    int kind;
    bool operator==(const Token&) const = default;
};

int parse(const std::string& text) {
    if (text.empty()) throw std::invalid_argument("empty");
    return static_cast<int>(text.size());
}

}  // namespace

RUNNER_CASE(conditions_of_mixed_signedness) {
    const std::vector<int> values{1, 2, 3};
    const std::string word = "abc";
    const std::uint8_t byte = 200;
    const long long big = -5;
    RUNNER_ASSERT(values.size() == 3);
    RUNNER_ASSERT(values.size() > 0, "not empty");
    RUNNER_CHECK(word.find('z') != 0);
    RUNNER_CHECK(byte > -1);
    RUNNER_CHECK(big < values.size());
    RUNNER_CHECK(word[0] == 97);
    RUNNER_CHECK(0.5 < values.size());
    RUNNER_CHECK(!values.empty() && values[0] == 1);
    RUNNER_CHECK((values.size() & 1u) == 1);
}

RUNNER_CASE(two_value_checks_of_mixed_signedness) {
    const std::vector<int> values{1, 2, 3};
    const std::string word = "abc";
    RUNNER_ASSERT_EQ(values.size(), 3);
    RUNNER_CHECK_EQ(values.size(), 3, "three values");
    RUNNER_CHECK_NE(word.find('z'), -1);
    RUNNER_CHECK_LT(-1, values.size());
    RUNNER_CHECK_LE(values.size(), 3);
    RUNNER_CHECK_GT(values.size(), 2L);
    RUNNER_CHECK_GE(values.back(), 3u);
    RUNNER_CHECK_NEAR(values.size(), 4, 1);
    RUNNER_CHECK_NEAR(0.1f, 0.1, 1e-6);
    RUNNER_CHECK_CONTAINS(values, 2u);
    RUNNER_CHECK_CONTAINS(word, 'b');
    RUNNER_CHECK_EQ(word.c_str(), "abc");
    RUNNER_CHECK_EQ(std::optional<int>(), std::nullopt);
    RUNNER_CHECK_EQ((std::map<int, Token>{{1, Token{2}}}), (std::map<int, Token>{{1, Token{2}}}));
    RUNNER_CHECK_EQ(values.begin(), values.begin());
}

RUNNER_CASE(exception_checks_of_every_form) {
    RUNNER_ASSERT_THROWS(parse(""));
    RUNNER_CHECK_THROWS(parse(""));
    RUNNER_ASSERT_THROWS_AS(parse(""), std::invalid_argument);
    RUNNER_CHECK_THROWS_AS(parse(""), std::logic_error);
    RUNNER_ASSERT_THROWS_WITH(parse(""), "empty");
    RUNNER_CHECK_THROWS_WITH(parse(""), std::string("empty"));
    RUNNER_ASSERT_THROWS_WITH_AS(parse(""), "empty", std::invalid_argument);
    RUNNER_CHECK_THROWS_WITH_AS(parse(""), "empty", std::exception);
    RUNNER_ASSERT_NOTHROW(parse("x"));
    RUNNER_CHECK_NOTHROW(parse("x"));
}

RUNNER_CASE(context_for_the_rest_of_the_scope) {
    const std::vector<Token> tokens{{1}, {2}};
    for (const Token& token : tokens) {
        RUNNER_INFO("token " + std::to_string(token.kind));
        RUNNER_CAPTURE(token);
        RUNNER_CHECK(token.kind > 0);
    }
}
