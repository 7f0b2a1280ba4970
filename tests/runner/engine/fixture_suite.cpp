// A suite of fixture cases: each body runs as a member of a fresh fixture,
// set up by its constructor and torn down by its destructor, also when the
// body fails; a failing set-up or tear-down fails the case with its text.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

class Shelf {
public:
    Shelf() { std::printf("set-up\n"); }
    Shelf(const Shelf&) = delete;
    Shelf& operator=(const Shelf&) = delete;
    // The count shows the state in which the body left the shelf. After
    // c_tears_down_after_a_failure it is 2, as the failed check there does not stop the second
    // add.
    ~Shelf() { std::printf("tear-down with %zu books\n", books.size()); }

protected:
    void add(std::string title) { books.push_back(std::move(title)); }
    std::vector<std::string> books;
};

RUNNER_FIXTURE_CASE(Shelf, a_adds_a_book) {
    add("Emma");
    RUNNER_ASSERT_EQ(books.size(), 1u);
}

RUNNER_FIXTURE_CASE(Shelf, b_starts_from_a_fresh_shelf) { RUNNER_ASSERT(books.empty()); }

RUNNER_FIXTURE_CASE(Shelf, c_tears_down_after_a_failure) {
    add("Persuasion");
    RUNNER_CHECK_EQ(books.size(), 2u);
    add("Sanditon");
    // Fails because the first book is "Persuasion"; this assertion ends the body, and the
    // tear-down still has to follow.
    RUNNER_ASSERT_EQ(books.front(), "Emma");
}

RUNNER_FIXTURE_CASE(Shelf, d_expects_a_panic, runner::should_panic("no book"), runner::suite("shelf")) {
    // The shelf is fresh, so the text is "no book 0", which contains the expected "no book".
    RUNNER_FAIL("no book " + std::to_string(books.size()));
}

RUNNER_FIXTURE_CASE(Shelf, e_not_yet, runner::ignore("no shelf yet"), runner::CaseKind::Integration) {
    RUNNER_FAIL("an ignored case must not run");
}

// An empty shelf gives the status 0.
RUNNER_FIXTURE_CASE(Shelf, f_counts_books, runner::returns_status) { return static_cast<int>(books.size()); }

struct Unreachable {
    Unreachable() { RUNNER_FAIL("the server does not answer"); }
    int answer = 42;
};

RUNNER_FIXTURE_CASE(Unreachable, g_fails_in_set_up) { RUNNER_FAIL("a body whose set-up failed must not run"); }

struct Unreadable {
    Unreadable() { throw std::runtime_error("the file cannot be read"); }
};

RUNNER_FIXTURE_CASE(Unreadable, h_set_up_throws) { RUNNER_FAIL("a body whose set-up failed must not run"); }

struct Leaky {
    Leaky() = default;
    Leaky(const Leaky&) = delete;
    Leaky& operator=(const Leaky&) = delete;
    // Destructors are noexcept by default, and a failed assertion that raises from one would end
    // the process. noexcept(false) lets the failure reach the runner.
    ~Leaky() noexcept(false) { RUNNER_ASSERT_EQ(open_files, 0, "a file left open"); }
    int open_files = 0;
};

RUNNER_FIXTURE_CASE(Leaky, i_fails_in_tear_down) { open_files = 2; }

// The count is back at 0 when the destructor looks, so only the final state matters.
RUNNER_FIXTURE_CASE(Leaky, j_closes_its_files) {
    open_files = 1;
    open_files = 0;
}

RUNNER_FIXTURE_CASE(Leaky, k_fails_in_body_and_tear_down) {
    // Leaves one file open, so the tear-down assertion fails in addition to the body.
    open_files = 1;
    RUNNER_FAIL("the body failed first");
}
