/*
 * Turns the bytes of a compiled terminal description into a TerminfoDescription, or into an error
 * text at the first inconsistency. parse_terminfo checks the magic number, which fixes the width
 * of numbers, reads five sizes into a Header, and hands over to parse_standard and then, when
 * bytes remain, to parse_extended. They all advance the same ByteReader, so the sections must be
 * read in exactly the order they are stored. Values are matched with capability names by position:
 * standard ones through the three name arrays at the end, user-defined ones through names read
 * from the data.
 */
#include "runner/terminal/terminfo_parser.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace runner::terminal {
namespace {

// Both magic numbers are octal, so the leading 0 matters: 0432 is 282, stored low byte first as 1A
// 01, and 01036 is 542, stored as 1E 02.
constexpr std::int32_t legacy_magic = 0432;
constexpr std::int32_t wide_number_magic = 01036;

// Absent (-1) and cancelled (-2) entries are both negative; a description
// never stores other negative values, and treating them as absent is harmless.
constexpr bool is_present(std::int32_t value) { return value >= 0; }

// Bounds-checked little-endian reading; every read past the end is an error.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }

    // A request that does not fit returns nothing and leaves the position unchanged. A count of 0
    // succeeds with an empty view, even at the end, so empty sections need no special case.
    std::optional<std::string_view> take(std::size_t count) {
        // Comparing with what remains, rather than adding count to position_, keeps a huge count
        // from overflowing the sum.
        if (count > remaining()) return std::nullopt;
        std::string_view taken = bytes_.substr(position_, count);
        position_ += count;
        return taken;
    }

    std::optional<std::int32_t> int16() {
        auto raw = take(2);
        if (!raw) return std::nullopt;
        // The low byte comes first: 1A 01 becomes 0x011A, which is 282. The cast to int16_t then
        // restores the sign before the value widens, so FF FF gives -1 and FE FF gives -2, as
        // is_present expects.
        auto value = static_cast<std::uint16_t>(byte(*raw, 0) | (byte(*raw, 1) << 8));
        return static_cast<std::int16_t>(value);
    }

    std::optional<std::int32_t> int32() {
        auto raw = take(4);
        if (!raw) return std::nullopt;
        // Assembled as unsigned, so that a top byte of 0x80 or more can reach bit 31 without
        // overflowing a signed type.
        std::uint32_t value = byte(*raw, 0) | (byte(*raw, 1) << 8) | (byte(*raw, 2) << 16) |
                              (static_cast<std::uint32_t>(byte(*raw, 3)) << 24);
        return static_cast<std::int32_t>(value);
    }

    // Numbers are 16 or 32 bits wide depending on the format.
    std::optional<std::int32_t> number(bool wide) { return wide ? int32() : int16(); }

    // Sections that hold 16-bit values start on an even offset.
    bool align_to_even() {
        // The offset counts from the start of the whole description, not of the section. The
        // skipped byte may have any value, but it must exist.
        if (position_ % 2 == 0) return true;
        return take(1).has_value();
    }

private:
    // char may be signed. Without this cast a byte FF would widen to FFFFFFFF and spoil the other
    // bytes when they are combined.
    static std::uint32_t byte(std::string_view raw, std::size_t index) {
        return static_cast<unsigned char>(raw[index]);
    }

    std::string_view bytes_;
    std::size_t position_ = 0;
};

using ParseError = Err<std::string>;

// The NUL-terminated string at `offset` of a string table.
std::optional<std::string> table_string(std::string_view table, std::size_t offset) {
    if (offset >= table.size()) return std::nullopt;
    std::size_t end = table.find('\0', offset);
    // A string that reaches the end of the table without a NUL is refused, not cut off there.
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(table.substr(offset, end - offset));
}

// Callers pass counts from non-negative 16-bit fields, at most 32767 each and three of them added
// for the extended names, so reserving before the data is known to exist stays small.
std::optional<std::vector<std::int32_t>> read_values(ByteReader& reader, std::size_t count, bool wide) {
    std::vector<std::int32_t> values;
    values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto value = wide ? reader.number(true) : reader.int16();
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

// Keeps empty pieces: "a|b" gives two names, "a||b" gives three with an empty one in the middle,
// and an empty text gives one empty name.
std::vector<std::string> split_names(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = text.find('|', start);
        names.emplace_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return names;
        start = bar + 1;
    }
}

// The sizes that follow the magic number. parse_terminfo refuses negative ones before
// parse_standard casts them to std::size_t, where -1 would become an enormous count.
struct Header {
    std::int32_t names_size;
    std::int32_t boolean_count;
    std::int32_t number_count;
    std::int32_t string_count;
    std::int32_t table_size;
};

Result<TerminfoDescription, std::string> parse_standard(ByteReader& reader, bool wide, const Header& header) {
    TerminfoDescription description;

    auto names = reader.take(static_cast<std::size_t>(header.names_size));
    if (!names) return ParseError{std::string("the names section is truncated")};
    std::size_t names_end = names->find('\0');
    if (names_end == std::string_view::npos) return ParseError{std::string("the names section has no terminating NUL")};
    description.names = split_names(names->substr(0, names_end));

    auto booleans = reader.take(static_cast<std::size_t>(header.boolean_count));
    if (!booleans) return ParseError{std::string("the boolean section is truncated")};
    // A description may hold fewer entries than there are names, which leaves the rest unset, or
    // more, in which case the surplus is ignored.
    for (std::size_t i = 0; i < booleans->size() && i < terminfo_boolean_names.size(); ++i) {
        // Only a byte of exactly 1 sets the capability.
        if ((*booleans)[i] == 1) description.booleans.emplace(terminfo_boolean_names[i]);
    }
    // Magic number and header take 12 bytes. With a names section of 5 and 2 booleans the position
    // is 19, so one byte is skipped and the numbers start at 20.
    if (!reader.align_to_even()) return ParseError{std::string("the number section is truncated")};

    auto numbers = read_values(reader, static_cast<std::size_t>(header.number_count), wide);
    if (!numbers) return ParseError{std::string("the number section is truncated")};
    for (std::size_t i = 0; i < numbers->size() && i < terminfo_number_names.size(); ++i) {
        if (is_present((*numbers)[i])) description.numbers.emplace(terminfo_number_names[i], (*numbers)[i]);
    }

    // String offsets are 16 bits wide even in the form with 32-bit numbers.
    auto offsets = read_values(reader, static_cast<std::size_t>(header.string_count), false);
    if (!offsets) return ParseError{std::string("the string section is truncated")};
    auto table = reader.take(static_cast<std::size_t>(header.table_size));
    if (!table) return ParseError{std::string("the string table is truncated")};
    // Unlike the loops above, this one visits surplus entries too: a bad offset beyond the last
    // known name still fails the parse, while a good one is not stored.
    for (std::size_t i = 0; i < offsets->size(); ++i) {
        std::int32_t offset = (*offsets)[i];
        if (!is_present(offset)) continue;
        auto value = table_string(*table, static_cast<std::size_t>(offset));
        if (!value) return ParseError{"string capability " + std::to_string(i) + " lies outside the string table"};
        if (i < terminfo_string_names.size()) description.strings.emplace(terminfo_string_names[i], std::move(*value));
    }
    return description;
}

// The user-defined capabilities that may follow the standard ones. Their
// names come after their string values in the section's own string table.
std::optional<std::string> parse_extended(ByteReader& reader, bool wide, TerminfoDescription& description) {
    // This function returns an error text, or nothing on success. A failed read leaves the
    // position alone, so the reads after it fail too and one check can cover all five.
    auto boolean_count = reader.int16();
    auto number_count = reader.int16();
    auto string_count = reader.int16();
    auto item_count = reader.int16();
    auto table_size = reader.int16();
    if (!boolean_count || !number_count || !string_count || !item_count || !table_size)
        return "the extended header is truncated";
    if (*boolean_count < 0 || *number_count < 0 || *string_count < 0 || *item_count < 0 || *table_size < 0)
        return "the extended header holds a negative count";

    auto booleans = reader.take(static_cast<std::size_t>(*boolean_count));
    if (!booleans || !reader.align_to_even()) return "the extended boolean section is truncated";
    auto numbers = read_values(reader, static_cast<std::size_t>(*number_count), wide);
    if (!numbers) return "the extended number section is truncated";
    auto value_offsets = read_values(reader, static_cast<std::size_t>(*string_count), false);
    if (!value_offsets) return "the extended string section is truncated";
    const std::size_t name_count = static_cast<std::size_t>(*boolean_count) + static_cast<std::size_t>(*number_count) +
                                   static_cast<std::size_t>(*string_count);
    auto name_offsets = read_values(reader, name_count, false);
    if (!name_offsets) return "the extended name section is truncated";
    auto table = reader.take(static_cast<std::size_t>(*table_size));
    if (!table) return "the extended string table is truncated";

    // An absent string still gets an empty entry here, so that values stays in step with the
    // names.
    std::vector<std::optional<std::string>> values;
    std::size_t names_start = 0;
    for (std::int32_t offset : *value_offsets) {
        if (!is_present(offset)) {
            values.emplace_back();
            continue;
        }
        auto value = table_string(*table, static_cast<std::size_t>(offset));
        if (!value) return "an extended string capability lies outside its string table";
        // Finds where the values end, because the names begin there. For "ab" at offset 0 and "c"
        // at offset 3 it becomes 0 + 2 + 1 = 3, then 3 + 1 + 1 = 5. The maximum makes the order of
        // the offsets irrelevant. Each NUL lies inside the table, so the result never exceeds the
        // table size and substr below cannot throw.
        names_start = std::max(names_start, static_cast<std::size_t>(offset) + value->size() + 1);
        values.emplace_back(std::move(value));
    }

    std::vector<std::string> names;
    for (std::int32_t offset : *name_offsets) {
        if (offset < 0) return "an extended capability has no name";
        // Name offsets count from the start of the names: with names_start 5, offset 0 means byte
        // 5 of the table.
        auto name = table_string(table->substr(names_start), static_cast<std::size_t>(offset));
        if (!name) return "an extended capability name lies outside its string table";
        names.push_back(std::move(*name));
    }

    // Standard capabilities keep their values when a user-defined one repeats a name.
    std::size_t name_index = 0;
    // One index runs through all three loops, as the names are stored for booleans, then numbers,
    // then strings. It must advance for unset and absent entries too, or later capabilities would
    // get wrong names. With 2 booleans and 1 number, the first string uses names[3].
    for (char flag : *booleans) {
        if (flag == 1) description.booleans.emplace(names[name_index]);
        ++name_index;
    }
    for (std::int32_t number : *numbers) {
        if (is_present(number)) description.numbers.emplace(names[name_index], number);
        ++name_index;
    }
    for (auto& value : values) {
        if (value) description.strings.emplace(names[name_index], std::move(*value));
        ++name_index;
    }
    return std::nullopt;
}

}  // namespace

Result<TerminfoDescription, std::string> parse_terminfo(std::string_view bytes) {
    ByteReader reader(bytes);
    auto magic = reader.int16();
    if (!magic) return ParseError{std::string("the file is too short for a terminal description")};
    if (*magic != legacy_magic && *magic != wide_number_magic)
        return ParseError{"not a compiled terminal description (magic number " + std::to_string(*magic) + ")"};
    const bool wide = *magic == wide_number_magic;

    Header header{};
    // This list follows the order of the fields in the data and must not be rearranged.
    for (std::int32_t* field :
         {&header.names_size, &header.boolean_count, &header.number_count, &header.string_count, &header.table_size}) {
        auto value = reader.int16();
        if (!value) return ParseError{std::string("the header is truncated")};
        if (*value < 0) return ParseError{std::string("the header holds a negative size")};
        *field = *value;
    }

    auto description = parse_standard(reader, wide, header);
    if (!description) return description;

    // Anything after the standard part, past its alignment byte, is the extended section.
    if (reader.remaining() == 0) return description;
    if (!reader.align_to_even()) return ParseError{std::string("the extended section is truncated")};
    // A string table of odd size may be followed by its padding byte alone; that is a complete
    // description without user-defined capabilities.
    if (reader.remaining() == 0) return description;
    // parse_extended adds to the description in place, after its own checks have passed. An error
    // there also rejects the standard part already read.
    if (auto error = parse_extended(reader, wide, description.value())) return ParseError{std::move(*error)};
    return description;
}

// The order is that of the compiled format: the n-th entry of a section in a
// description file is the capability named by the n-th entry here.

const std::array<std::string_view, 44> terminfo_boolean_names = {
    "bw",   "am",   "xsb",   "xhp",  "xenl",  "eo",    "gn",   "hc",   "km",   "hs",   "in",
    "da",   "db",   "mir",   "msgr", "os",    "eslok", "xt",   "hz",   "ul",   "xon",  "nxon",
    "mc5i", "chts", "nrrmc", "npc",  "ndscr", "ccc",   "bce",  "hls",  "xhpa", "crxm", "daisy",
    "xvpa", "sam",  "cpix",  "lpix", "OTbs",  "OTns",  "OTnc", "OTMT", "OTNL", "OTpt", "OTxr",
};

// std::array refuses surplus names at compile time but fills missing ones with empty strings, so a
// dropped entry would still compile and shift the names after it.
const std::array<std::string_view, 39> terminfo_number_names = {
    "cols",   "it",    "lines", "lm",    "xmc",   "pb",     "vt",     "wsl",   "nlab", "lh",   "lw",    "ma",   "wnum",
    "colors", "pairs", "ncv",   "bufsz", "spinv", "spinh",  "maddr",  "mjump", "mcs",  "mls",  "npins", "orc",  "orl",
    "orhi",   "orvi",  "cps",   "widcs", "btns",  "bitwin", "bitype", "OTug",  "OTdC", "OTdN", "OTdB",  "OTdT", "OTkn",
};

const std::array<std::string_view, 414> terminfo_string_names = {
    "cbt",   "bel",     "cr",    "csr",   "tbc",      "clear",  "el",    "ed",    "hpa",   "cmdch",   "cup",    "cud1",
    "home",  "civis",   "cub1",  "mrcup", "cnorm",    "cuf1",   "ll",    "cuu1",  "cvvis", "dch1",    "dl1",    "dsl",
    "hd",    "smacs",   "blink", "bold",  "smcup",    "smdc",   "dim",   "smir",  "invis", "prot",    "rev",    "smso",
    "smul",  "ech",     "rmacs", "sgr0",  "rmcup",    "rmdc",   "rmir",  "rmso",  "rmul",  "flash",   "ff",     "fsl",
    "is1",   "is2",     "is3",   "if",    "ich1",     "il1",    "ip",    "kbs",   "ktbc",  "kclr",    "kctab",  "kdch1",
    "kdl1",  "kcud1",   "krmir", "kel",   "ked",      "kf0",    "kf1",   "kf10",  "kf2",   "kf3",     "kf4",    "kf5",
    "kf6",   "kf7",     "kf8",   "kf9",   "khome",    "kich1",  "kil1",  "kcub1", "kll",   "knp",     "kpp",    "kcuf1",
    "kind",  "kri",     "khts",  "kcuu1", "rmkx",     "smkx",   "lf0",   "lf1",   "lf10",  "lf2",     "lf3",    "lf4",
    "lf5",   "lf6",     "lf7",   "lf8",   "lf9",      "rmm",    "smm",   "nel",   "pad",   "dch",     "dl",     "cud",
    "ich",   "indn",    "il",    "cub",   "cuf",      "rin",    "cuu",   "pfkey", "pfloc", "pfx",     "mc0",    "mc4",
    "mc5",   "rep",     "rs1",   "rs2",   "rs3",      "rf",     "rc",    "vpa",   "sc",    "ind",     "ri",     "sgr",
    "hts",   "wind",    "ht",    "tsl",   "uc",       "hu",     "iprog", "ka1",   "ka3",   "kb2",     "kc1",    "kc3",
    "mc5p",  "rmp",     "acsc",  "pln",   "kcbt",     "smxon",  "rmxon", "smam",  "rmam",  "xonc",    "xoffc",  "enacs",
    "smln",  "rmln",    "kbeg",  "kcan",  "kclo",     "kcmd",   "kcpy",  "kcrt",  "kend",  "kent",    "kext",   "kfnd",
    "khlp",  "kmrk",    "kmsg",  "kmov",  "knxt",     "kopn",   "kopt",  "kprv",  "kprt",  "krdo",    "kref",   "krfr",
    "krpl",  "krst",    "kres",  "ksav",  "kspd",     "kund",   "kBEG",  "kCAN",  "kCMD",  "kCPY",    "kCRT",   "kDC",
    "kDL",   "kslt",    "kEND",  "kEOL",  "kEXT",     "kFND",   "kHLP",  "kHOM",  "kIC",   "kLFT",    "kMSG",   "kMOV",
    "kNXT",  "kOPT",    "kPRV",  "kPRT",  "kRDO",     "kRPL",   "kRIT",  "kRES",  "kSAV",  "kSPD",    "kUND",   "rfi",
    "kf11",  "kf12",    "kf13",  "kf14",  "kf15",     "kf16",   "kf17",  "kf18",  "kf19",  "kf20",    "kf21",   "kf22",
    "kf23",  "kf24",    "kf25",  "kf26",  "kf27",     "kf28",   "kf29",  "kf30",  "kf31",  "kf32",    "kf33",   "kf34",
    "kf35",  "kf36",    "kf37",  "kf38",  "kf39",     "kf40",   "kf41",  "kf42",  "kf43",  "kf44",    "kf45",   "kf46",
    "kf47",  "kf48",    "kf49",  "kf50",  "kf51",     "kf52",   "kf53",  "kf54",  "kf55",  "kf56",    "kf57",   "kf58",
    "kf59",  "kf60",    "kf61",  "kf62",  "kf63",     "el1",    "mgc",   "smgl",  "smgr",  "fln",     "sclk",   "dclk",
    "rmclk", "cwin",    "wingo", "hup",   "dial",     "qdial",  "tone",  "pulse", "hook",  "pause",   "wait",   "u0",
    "u1",    "u2",      "u3",    "u4",    "u5",       "u6",     "u7",    "u8",    "u9",    "op",      "oc",     "initc",
    "initp", "scp",     "setf",  "setb",  "cpi",      "lpi",    "chr",   "cvr",   "defc",  "swidm",   "sdrfq",  "sitm",
    "slm",   "smicm",   "snlq",  "snrmq", "sshm",     "ssubm",  "ssupm", "sum",   "rwidm", "ritm",    "rlm",    "rmicm",
    "rshm",  "rsubm",   "rsupm", "rum",   "mhpa",     "mcud1",  "mcub1", "mcuf1", "mvpa",  "mcuu1",   "porder", "mcud",
    "mcub",  "mcuf",    "mcuu",  "scs",   "smgb",     "smgbp",  "smglp", "smgrp", "smgt",  "smgtp",   "sbim",   "scsd",
    "rbim",  "rcsd",    "subcs", "supcs", "docr",     "zerom",  "csnm",  "kmous", "minfo", "reqmp",   "getm",   "setaf",
    "setab", "pfxl",    "devt",  "csin",  "s0ds",     "s1ds",   "s2ds",  "s3ds",  "smglr", "smgtb",   "birep",  "binel",
    "bicr",  "colornm", "defbi", "endbi", "setcolor", "slines", "dispc", "smpch", "rmpch", "smsc",    "rmsc",   "pctrm",
    "scesc", "scesa",   "ehhlm", "elhlm", "elohlm",   "erhlm",  "ethlm", "evhlm", "sgr1",  "slength", "OTi2",   "OTrs",
    "OTnl",  "OTbc",    "OTko",  "OTma",  "OTG2",     "OTG3",   "OTG1",  "OTG4",  "OTGR",  "OTGL",    "OTGU",   "OTGD",
    "OTGH",  "OTGV",    "OTGC",  "meml",  "memu",     "box1",
};

}  // namespace runner::terminal
