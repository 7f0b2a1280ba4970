// Damaged description files and capability strings must never crash the
// runner: each either reads and expands, or is refused with an error.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <random>

#include "compiled_description.hpp"
#include "runner/terminal/terminal.hpp"
#include "runner/terminal/terminal_open.hpp"
#include "runner/terminal/terminfo_parser.hpp"

namespace runner::terminal {
namespace {

using testing::StringOutput;

// The two compiled entries are present on every machine, so the list is never empty and the tests
// can pick from it by index. The system files only add to it, which means that the same random
// seed can lead to different mutations on different machines.
std::vector<std::string> seed_files() {
    std::vector<std::string> seeds = {
        testing::compile(testing::color_terminal_entry(false)),
        testing::compile(testing::color_terminal_entry(true)),
    };
    // Real descriptions, when this machine has them, add the shapes that tic writes.
    for (const char* path : {"/lib/terminfo/x/xterm-256color", "/usr/share/terminfo/x/xterm-256color",
                             "/lib/terminfo/l/linux", "/lib/terminfo/v/vt100"}) {
        // Binary mode keeps the bytes as they are on platforms that would otherwise translate line
        // ends. A path that cannot be opened is skipped without an error.
        std::ifstream file(path, std::ios::binary);
        if (file) seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// Makes damaged input from a fixed seed, so that a failure can be repeated with the same seeds and
// build. Every choice draws from one generator, so adding or removing a single draw changes all
// the mutations after it.
class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : random_(seed) {}

    // Takes the bytes by value and returns the changed copy, so callers can chain several
    // mutations. One of six kinds of damage is picked, and each of them copes with an empty
    // string, which an earlier truncation may have left. The result can equal the input, for
    // example when the same bit is flipped twice.
    std::string mutate(std::string bytes) {
        switch (below(6)) {
            case 0:  // a few random bits flipped
                for (std::size_t n = 1 + below(4); n > 0 && !bytes.empty(); --n)
                    bytes[below(bytes.size())] ^= static_cast<char>(1u << below(8));
                break;
            case 1: {  // a header or offset field set to an extreme value
                static const std::uint16_t extremes[] = {0, 1, 0x7fff, 0x8000, 0xffff, 0xfffe, 0x0100, 0x1000};
                if (bytes.size() < 2) break;
                // The offset is at most size - 2, which leaves room for the second byte written
                // below. About half of the draws are limited to offsets 0 to 11, so the start of
                // the file is hit far more often than its share of the length. With 100 bytes the
                // bound is either 12 or 99.
                std::size_t at = below(std::min<std::size_t>(bytes.size() - 1, below(2) == 0 ? 12 : bytes.size() - 1));
                std::uint16_t value = extremes[below(std::size(extremes))];
                // The low byte goes first, so the pair reads back as the chosen value in
                // little-endian order.
                bytes[at] = static_cast<char>(value & 0xff);
                bytes[at + 1] = static_cast<char>(value >> 8);
                break;
            }
            case 2:  // truncated
                // The new length runs from 0 to the full size, so this never grows the string, but
                // may empty it or leave it whole.
                bytes.resize(below(bytes.size() + 1));
                break;
            case 3:  // bytes inserted or removed in the middle
                if (below(2) == 0) {
                    // Inserts one to eight copies of a single byte. The position may equal the
                    // size, which appends them.
                    bytes.insert(below(bytes.size() + 1), std::string(1 + below(8), static_cast<char>(below(256))));
                } else if (!bytes.empty()) {
                    std::size_t at = below(bytes.size());
                    // erase() stops at the end of the string, so a count that reaches past it is
                    // allowed.
                    bytes.erase(at, 1 + below(8));
                }
                break;
            case 4: {  // a stretch overwritten with escape characters, to reach the expander
                // The percent sign is repeated to make it come up more often than the other
                // characters.
                static const std::string_view alphabet = "%%%%pPg{}'?te;dcsoxX:#+-*/m&|^=<>AO!~il0123456789aZ.$<>";
                if (bytes.empty()) break;
                std::size_t at = below(bytes.size());
                for (std::size_t n = 1 + below(24); n > 0 && at < bytes.size(); --n, ++at)
                    bytes[at] = alphabet[below(alphabet.size())];
                break;
            }
            default:  // random bytes anywhere
                for (std::size_t n = 1 + below(16); n > 0 && !bytes.empty(); --n)
                    bytes[below(bytes.size())] = static_cast<char>(below(256));
                break;
        }
        return bytes;
    }

    // A bound of 0 gives 0 without drawing a number, which avoids a remainder by zero. Otherwise
    // the result lies from 0 to bound - 1.
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(random_() % bound); }

private:
    std::mt19937 random_;
};

// Drives a terminal made from `description` the way the reports do; every
// operation either succeeds or fails with InvalidData.
void exercise(TerminfoDescription description) {
    // Declared before the terminal, so that it is destroyed after it: the output holds a pointer
    // to this string.
    std::string written;
    TerminfoTerminal terminal(std::make_unique<StringOutput>(&written), std::move(description));
    for (unsigned color : {1u, 2u, 3u, 6u, 9u, 200u}) {
        // A refused colour does not end the loop. The remaining colours and the reset are still
        // tried, so a failure followed by further use of the same terminal is covered as well.
        auto result = terminal.set_foreground(color);
        if (!result) {
            EXPECT_EQ(result.error().kind, platform::IoErrorKind::InvalidData);
        }
    }
    auto result = terminal.reset();
    if (!result) {
        EXPECT_EQ(result.error().kind, platform::IoErrorKind::InvalidData);
    }
}

// Each round starts from an undamaged seed and applies one to three mutations in a row. A
// description that still parses is also driven through a terminal, because damage inside a
// capability string may only show when it is expanded.
TEST(TerminfoMutations, DamagedDescriptionsAreReadOrRefusedNeverCrash) {
    const std::vector<std::string> seeds = seed_files();
    Mutator mutator(20240531);
    int read = 0;
    int refused = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string bytes = seeds[mutator.below(seeds.size())];
        for (std::size_t n = 1 + mutator.below(3); n > 0; --n) bytes = mutator.mutate(std::move(bytes));
        auto parsed = parse_terminfo(bytes);
        if (!parsed) {
            ++refused;
            EXPECT_FALSE(parsed.error().empty());
            continue;
        }
        ++read;
        exercise(std::move(parsed).value());
    }
    // The counts are printed because they vary with the description files found on the machine.
    std::cout << "mutated descriptions: " << read << " read, " << refused << " refused\n";
    // Both outcomes must have been reached, or the mutations test nothing.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

// Builds strings of 0 to 39 characters from those the expander gives a meaning to, which reaches
// far deeper into it than random bytes would.
TEST(TerminfoMutations, RandomCapabilityStringsExpandOrFailCleanly) {
    static const std::string_view alphabet = "%%%%%pPg{}'?te;dcsoxX:#+-*/m&|^=<>AO!~il0123456789aZ. ";
    Mutator mutator(7);
    int expanded = 0;
    int failed = 0;
    // Shared by all rounds on purpose, so a string can meet values that an earlier one stored.
    TerminfoVariables variables;
    // Numbers and a text are mixed so that type errors can occur, and INT32_MAX lets additions
    // wrap. Parameters 5 to 9 are missing.
    const std::vector<TerminfoValue> parameters{TerminfoValue{3}, TerminfoValue{std::string("text")}, TerminfoValue{-1},
                                                TerminfoValue{INT32_MAX}};
    for (int round = 0; round < 20000; ++round) {
        std::string capability;
        for (std::size_t n = mutator.below(40); n > 0; --n) capability += alphabet[mutator.below(alphabet.size())];
        auto result = expand_terminfo(capability, parameters, variables);
        if (result) {
            ++expanded;
        } else {
            ++failed;
            EXPECT_FALSE(result.error().empty()) << capability;
        }
    }
    std::cout << "random capability strings: " << expanded << " expanded, " << failed << " refused\n";
    EXPECT_GT(expanded, 0);
    EXPECT_GT(failed, 0);
}

// Writes a cut-off description where the lookup will find it and expects the plain output: not a
// terminal, and a colour request that succeeds but writes nothing.
TEST(TerminfoMutations, TruncatedFilesFallBackToThePlainOutput) {
    const std::string whole = testing::compile(testing::color_terminal_entry(true));
    const std::size_t standard_end = testing::standard_part_size(testing::color_terminal_entry(true));
    testing::TemporaryDirectory root;
    Mutator mutator(11);
    for (int round = 0; round < 40; ++round) {
        // The length is always below the full size, so the file is truly cut, possibly down to
        // nothing.
        std::size_t length = mutator.below(whole.size());
        if (length == standard_end) continue;  // a complete description without its extended section
        // The directory is the first letter of the terminal name, as is usual in a terminfo tree,
        // so it must change together with the name passed below.
        root.write_file("t/truncated", std::string_view(whole).substr(0, length));
        std::string written;
        auto output = open_terminal_output(
            std::make_unique<StringOutput>(&written),
            TerminalEnvironment{.term = "truncated", .terminfo = root.path().string(), .terminfo_dirs = ""});
        EXPECT_FALSE(output->is_terminal()) << "length " << length;
        ASSERT_TRUE(output->set_foreground(1));
        EXPECT_EQ(written, "");
    }
}

}  // namespace
}  // namespace runner::terminal
