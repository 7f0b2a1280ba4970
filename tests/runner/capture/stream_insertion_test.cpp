// Insertions into the standard streams format exactly as into any other
// stream: each row prints through std::cout (its buffer swapped for a string
// buffer) and through a std::ostringstream, whose insertions are the C++
// library's own, and the two texts must be equal.

#include <gtest/gtest.h>

#include <iomanip>
#include <ios>
#include <iostream>
#include <locale>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>

namespace {

// Points a standard stream at a string buffer for the guard's lifetime.
class RedirectedStream {
public:
    // The base `rdbuf(&text_)` both installs the new buffer and returns the old one; it also
    // clears the stream's state, so a guard starts from a good stream.
    explicit RedirectedStream(std::ostream& stream) : stream_(stream), saved_(stream.rdbuf(&text_)) {}
    // The body runs before `text_` is destroyed, so the stream is off the buffer before the buffer
    // goes. The rest is stream state a print may leave behind: without these resets a row ending
    // in `std::hex` or fill `*` would change the text of the next row.
    ~RedirectedStream() {
        stream_.rdbuf(saved_);
        stream_.clear();
        stream_.exceptions(std::ios_base::goodbit);
        stream_.imbue(std::locale::classic());
        stream_.flags(std::ios_base::dec | std::ios_base::skipws);
        stream_.precision(6);
        stream_.width(0);
        stream_.fill(' ');
    }
    RedirectedStream(const RedirectedStream&) = delete;
    RedirectedStream& operator=(const RedirectedStream&) = delete;

    std::string text() const { return text_.str(); }

private:
    std::ostream& stream_;
    // Must stay declared before `saved_`: members are built in this order, and the initializer of
    // `saved_` already hands the address of `text_` to the stream.
    std::stringbuf text_;
    std::streambuf* saved_;
};

// Thousands grouped by commas, a locale that reaches the number facet.
struct GroupedThousands : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    // One char of value 3, not the digit: groups of three, the last group size repeating, so
    // 1234567 becomes 1,234,567.
    std::string do_grouping() const override { return "\3"; }
    std::string do_truename() const override { return "yes"; }
};

// A program's own number facet, which must be the one that formats.
struct BracketedNumbers : std::num_put<char> {
    // Only the `long` overload is replaced. An `int` is inserted through it too, while unsigned
    // values keep the library's own formatting.
    iter_type do_put(iter_type out, std::ios_base&, char, long value) const override {
        for (char c : "<" + std::to_string(value) + ">") *out++ = c;
        return out;
    }
};

struct Row {
    const char* why;
    // Takes the stream as a parameter so that the same insertions run on the standard stream and
    // on the string stream; the lambdas capture nothing and so convert to this pointer.
    void (*print)(std::ostream&);
};

const Row rows[] = {
    {"text, a number and a line feed", [](std::ostream& o) { o << "line " << 42 << '\n'; }},
    {"every integer type",
     [](std::ostream& o) {
         o << short{-3} << ' ' << static_cast<unsigned short>(65535) << ' ' << -7 << ' ' << 7U << ' ' << -8L << ' '
           << 8UL << ' ' << -9LL << ' ' << 9ULL;
     }},
    {"base, case and sign flags",
     [](std::ostream& o) {
         // Gives `0XFF +5`: `std::showbase` adds nothing to a decimal number.
         o << std::showbase << std::uppercase << std::hex << 255 << ' ' << std::showpos << std::dec << 5;
     }},
    {"padding and fill, left and internal",
     [](std::ostream& o) {
         // Gives `    42|-42***|-***42|****text|after`. Internal padding goes between sign and
         // digits; text has no sign and is padded in front.
         o << std::setw(6) << 42 << '|' << std::setfill('*') << std::left << std::setw(6) << -42 << '|' << std::internal
           << std::setw(6) << -42 << '|' << std::setw(8) << "text" << '|' << "after";
     }},
    {"the width applies to the next insertion only",
     [](std::ostream& o) {
         // Gives `    12   ab  cd`, as each insertion sets the width back to 0.
         o << std::setw(5) << 1 << 2 << std::setw(4) << "a"
           << "b" << std::setw(3) << 'c' << 'd';
     }},
    {"floating point and its precision",
     [](std::ostream& o) {
         o << 3.25 << ' ' << 1.0f / 3 << ' ' << std::setprecision(12) << 2.0L / 3 << ' ' << std::fixed
           << std::setprecision(2) << 1e6 << ' ' << std::scientific << 12345.678;
     }},
    {"truth values, as numbers and as words",
     [](std::ostream& o) { o << true << false << ' ' << std::boolalpha << true << ' ' << false; }},
    {"a pointer",
     [](std::ostream& o) { o << static_cast<const void*>(nullptr) << ' ' << reinterpret_cast<void*>(0x1234); }},
    {"strings, views and characters",
     [](std::ostream& o) {
         // The last insertion gets a `const char*` whose first char is the terminator, so it adds
         // nothing.
         o << std::string("string") << std::string_view("view") << 'c' << static_cast<signed char>('s')
           << static_cast<unsigned char>('u') << "" << std::string(3, '\0').c_str();
     }},
    {"a locale that groups thousands",
     [](std::ostream& o) {
         // The locale owns the facet and deletes it with the last locale that refers to it, so the
         // bare `new` needs no `delete`.
         o.imbue(std::locale(std::locale::classic(), new GroupedThousands));
         o << 1234567 << ' ' << -1234567L << ' ' << 1234567.5 << ' ' << std::boolalpha << true;
     }},
    {"a number facet of the program's own",
     [](std::ostream& o) {
         o.imbue(std::locale(std::locale::classic(), new BracketedNumbers));
         // Gives `<5> <6> 7`; the unsigned 7 bypasses the replaced overload.
         o << 5 << ' ' << 6L << ' ' << 7U;
     }},
    {"the locale changed back between numbers",
     [](std::ostream& o) {
         // Gives `1,000 1000`: a facet remembered from the first number would put a comma in the
         // second.
         o.imbue(std::locale(std::locale::classic(), new GroupedThousands));
         o << 1000 << ' ';
         o.imbue(std::locale::classic());
         o << 1000;
     }},
};

std::string printed_by_the_library(void (*print)(std::ostream&)) {
    std::ostringstream stream;
    print(stream);
    return stream.str();
}

TEST(StreamInsertion, StandardStreamsFormatAsEveryOtherStream) {
    for (std::ostream* stream : {&std::cout, &std::cerr, &std::clog}) {
        for (const Row& row : rows) {
            // Outlives the guard, so the comparison runs once the stream has its own buffer back.
            std::string text;
            {
                RedirectedStream redirected(*stream);
                row.print(*stream);
                EXPECT_EQ(stream->width(), 0) << row.why;
                EXPECT_TRUE(stream->good()) << row.why;
                text = redirected.text();
            }
            EXPECT_EQ(text, printed_by_the_library(row.print)) << row.why;
        }
    }
}

// Short and int are inserted by the same definitions on every stream, so
// this one is held to its text.
TEST(StreamInsertion, NegativeShortAndIntInHexAndOctalAreTheirUnsignedBits) {
    auto print = [](std::ostream& o) {
        // Hex and octal show the bits of the value's own type: a short -1 is `ffff`, and widening
        // it first would give more digits. Decimal keeps the sign.
        o << std::hex << short{-1} << ' ' << -1 << ' ' << std::oct << -2 << std::dec << ' ' << -2 << ' ' << short{-2};
    };
    std::ostringstream other;
    print(other);
    EXPECT_EQ(other.str(), "ffff ffffffff 37777777776 -2 -2");
    RedirectedStream redirected(std::cout);
    print(std::cout);
    EXPECT_EQ(redirected.text(), "ffff ffffffff 37777777776 -2 -2");
}

TEST(StreamInsertion, AStreamInErrorWritesNothingAndKeepsItsWidth) {
    RedirectedStream redirected(std::cout);
    // With failbit set each insertion gives up before it formats, so nothing uses up the width of
    // 4 and it has to be zeroed by hand for the unpadded round.
    std::cout.setstate(std::ios_base::failbit);
    std::cout << std::setw(4) << "text" << 12 << 3.5;
    std::cout.width(0);
    std::cout << "text" << 12;
    EXPECT_EQ(redirected.text(), "");
    EXPECT_TRUE(std::cout.fail());
    // An attempted write that failed would have set badbit; failbit alone is what the test put
    // there.
    EXPECT_FALSE(std::cout.bad());
}

// A buffer that takes nothing, as a full disk does.
struct RefusingBuffer : std::streambuf {
    // Both ways into the buffer refuse, one char at a time here and whole runs below, so the
    // result doesn't depend on which one an insertion takes.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(StreamInsertion, AWriteThatFailsMakesTheStreamBad) {
    RefusingBuffer refusing;
    // The unary plus turns each lambda into a plain function pointer; without it the three have
    // different types and can't form one list.
    for (void (*print)(std::ostream&) : {+[](std::ostream& o) { o << "text"; }, +[](std::ostream& o) { o << 12; },
                                         +[](std::ostream& o) { o << 2.5; }}) {
        std::streambuf* saved = std::cout.rdbuf(&refusing);
        print(std::cout);
        // Read before the buffer is put back, because `rdbuf` with an argument clears the state.
        const bool bad = std::cout.bad();
        std::cout.rdbuf(saved);
        std::cout.clear();
        EXPECT_TRUE(bad);
    }
}

TEST(StreamInsertion, AFailedWriteThrowsWhenTheStreamAsksForIt) {
    RefusingBuffer refusing;
    std::streambuf* saved = std::cout.rdbuf(&refusing);
    // Set after the buffer swap, which leaves the state clear, so nothing throws until the
    // insertion fails.
    std::cout.exceptions(std::ios_base::badbit);
    bool thrown = false;
    try {
        std::cout << 12;
    } catch (const std::ios_base::failure&) {
        thrown = true;
    }
    // The mask comes off while badbit is still set, and the stream is whole again before the
    // expectation is checked.
    std::cout.exceptions(std::ios_base::goodbit);
    std::cout.rdbuf(saved);
    std::cout.clear();
    EXPECT_TRUE(thrown);
}

// Prints a number from a thread-exit destructor, after the thread's own
// formatting state may be gone.
struct PrintsAtThreadEnd {
    ~PrintsAtThreadEnd() { std::cout << 7 << '\n'; }
};

TEST(StreamInsertion, NumbersPrintedWhileAThreadEndsStillFormat) {
    RedirectedStream redirected(std::cout);
    std::thread([] {
        // Constructed before the thread's first number is formatted. Thread-locals are destroyed
        // in reverse order, so any that the insertion below creates are already gone when this
        // destructor prints 7.
        static thread_local PrintsAtThreadEnd at_end;
        (void)&at_end;
        std::cout << 1 << '\n';
    }).join();
    // `join` returns after the thread's destructors have run, so the 7 is in the text by now.
    EXPECT_EQ(redirected.text(), "1\n7\n");
}

TEST(StreamInsertion, ThreadsFormatWithTheStreamsCurrentFlags) {
    RedirectedStream redirected(std::cout);
    // Joined before the flags change, so the threads never use the stream at once and the order of
    // the text is fixed. The flags belong to the stream: a new thread sees the hex set by this
    // one, and 255 prints as `ff`.
    std::thread([] { std::cout << 255 << ' '; }).join();
    std::cout << std::hex;
    std::thread([] { std::cout << 255 << ' '; }).join();
    std::cout << std::dec;
    std::thread([] { std::cout << 255; }).join();
    EXPECT_EQ(redirected.text(), "255 ff 255");
}

}  // namespace
