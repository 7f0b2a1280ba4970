/*
 * Builds compiled terminfo descriptions in memory and provides an output that collects text in a
 * string. A CompiledEntry first goes through standard_part, which puts each named capability at
 * its index in the standard name tables and writes header, names, booleans, numbers, string
 * offsets and string table in that order. compile() then appends the extended section if the entry
 * has any extended capability. All integers are little-endian, and sections of integers start at
 * an even offset.
 */
#include "compiled_description.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "runner/terminal/terminfo_parser.hpp"

namespace runner::terminal::testing {
namespace {

// The position in the name table is the capability's slot in the file. An unknown name throws, so
// a misspelt one stops the test instead of yielding a wrong file.
template <std::size_t N>
std::size_t index_of(const std::array<std::string_view, N>& names, std::string_view name) {
    auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) throw std::invalid_argument("not a standard capability: " + std::string(name));
    return static_cast<std::size_t>(found - names.begin());
}

// Keeps the low 16 bits, low byte first: -1 becomes FF FF and -2 becomes FE FF. A larger value
// loses its upper part, so 65536 would be written as 0.
void put16(std::string& bytes, std::int32_t value) {
    auto bits = static_cast<std::uint16_t>(value);
    bytes += static_cast<char>(bits & 0xFF);
    bytes += static_cast<char>(bits >> 8);
}

void put32(std::string& bytes, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((bits >> shift) & 0xFF);
}

void align(std::string& bytes) {
    if (bytes.size() % 2 != 0) bytes += '\0';
}

std::string standard_part(const CompiledEntry& entry) {
    std::vector<char> booleans;
    for (const auto& [name, value] : entry.booleans) {
        std::size_t index = index_of(terminfo_boolean_names, name);
        // Sections reach only as far as the highest index used; slots skipped on the way are
        // filled as absent, here with 0, and with -1 for numbers and strings.
        if (booleans.size() <= index) booleans.resize(index + 1, 0);
        booleans[index] = value ? 1 : 0;
    }
    std::vector<std::int32_t> numbers;
    for (const auto& [name, value] : entry.numbers) {
        std::size_t index = index_of(terminfo_number_names, name);
        if (numbers.size() <= index) numbers.resize(index + 1, -1);
        numbers[index] = value;
    }
    std::vector<std::int32_t> offsets;
    std::string table;
    for (const auto& [name, value] : entry.strings) {
        std::size_t index = index_of(terminfo_string_names, name);
        if (offsets.size() <= index) offsets.resize(index + 1, -1);
        if (!value) {
            // A cancelled string is marked by its offset alone and takes no room in the table.
            offsets[index] = -2;
            continue;
        }
        // Taken before the value is appended. With "\x1b[1m" first, 4 bytes and a NUL, the next
        // string starts at 5.
        offsets[index] = static_cast<std::int32_t>(table.size());
        table += *value;
        table += '\0';
    }

    std::string bytes;
    // The magic number tells the reader how wide the numbers are: 01036 for 32 bits, 0432 for 16.
    put16(bytes, entry.wide_numbers ? 01036 : 0432);
    // The extra one counts the NUL after the names. The names and table fields are sizes in bytes,
    // the numbers and offsets fields are counts of items.
    put16(bytes, static_cast<std::int32_t>(entry.names.size() + 1));
    put16(bytes, static_cast<std::int32_t>(booleans.size()));
    put16(bytes, static_cast<std::int32_t>(numbers.size()));
    put16(bytes, static_cast<std::int32_t>(offsets.size()));
    put16(bytes, static_cast<std::int32_t>(table.size()));
    bytes += entry.names;
    bytes += '\0';
    bytes.append(booleans.begin(), booleans.end());
    // The header takes 12 bytes, so only the names and booleans can make the position odd.
    align(bytes);
    for (std::int32_t number : numbers) entry.wide_numbers ? put32(bytes, number) : put16(bytes, number);
    for (std::int32_t offset : offsets) put16(bytes, offset);
    bytes += table;
    return bytes;
}

}  // namespace

std::size_t standard_part_size(const CompiledEntry& entry) { return standard_part(entry).size(); }

std::string compile(const CompiledEntry& entry) {
    std::string bytes = standard_part(entry);
    if (entry.extended_booleans.empty() && entry.extended_numbers.empty() && entry.extended_strings.empty())
        return bytes;

    // The string table may end at an odd position. This padding byte is not part of
    // standard_part_size().
    align(bytes);
    std::string values;
    std::vector<std::int32_t> value_offsets;
    for (const auto& [name, value] : entry.extended_strings) {
        value_offsets.push_back(static_cast<std::int32_t>(values.size()));
        values += value;
        values += '\0';
    }
    std::string names;
    // Name offsets count from the start of the names, not of the whole table, which is why values
    // and names are gathered in separate strings.
    std::vector<std::int32_t> name_offsets;
    auto add_name = [&](const std::string& name) {
        name_offsets.push_back(static_cast<std::int32_t>(names.size()));
        names += name;
        names += '\0';
    };
    // Names carry no type; they are matched to values by position, so this order must be that of
    // the sections below.
    for (const auto& [name, value] : entry.extended_booleans) add_name(name);
    for (const auto& [name, value] : entry.extended_numbers) add_name(name);
    for (const auto& [name, value] : entry.extended_strings) add_name(name);

    put16(bytes, static_cast<std::int32_t>(entry.extended_booleans.size()));
    put16(bytes, static_cast<std::int32_t>(entry.extended_numbers.size()));
    put16(bytes, static_cast<std::int32_t>(entry.extended_strings.size()));
    // A string needs an offset for its value and one for its name, the other kinds only one for
    // the name. color_terminal_entry() has 2 strings among 5 capabilities: 2 + 5 = 7.
    put16(bytes, static_cast<std::int32_t>(value_offsets.size() + name_offsets.size()));
    put16(bytes, static_cast<std::int32_t>(values.size() + names.size()));
    for (const auto& [name, value] : entry.extended_booleans) bytes += value ? '\1' : '\0';
    align(bytes);
    for (const auto& [name, value] : entry.extended_numbers)
        entry.wide_numbers ? put32(bytes, value) : put16(bytes, value);
    for (std::int32_t offset : value_offsets) put16(bytes, offset);
    for (std::int32_t offset : name_offsets) put16(bytes, offset);
    bytes += values;
    bytes += names;
    return bytes;
}

CompiledEntry color_terminal_entry(bool wide_numbers) {
    CompiledEntry entry;
    entry.names = "testterm|test terminal with colours";
    entry.wide_numbers = wide_numbers;
    entry.booleans = {{"am", true}, {"xenl", true}, {"km", false}, {"bce", true}};
    // 65536 pairs fit only in 32-bit numbers, so the narrow entry uses smaller values.
    entry.numbers = {
        {"cols", 80}, {"lines", 24}, {"colors", wide_numbers ? 256 : 8}, {"pairs", wide_numbers ? 65536 : 64}};
    entry.strings = {
        {"bold", "\x1b[1m"},
        {"sgr0", "\x1b(B\x1b[m"},
        {"sgr", "%?%p9%t\x1b(0%e\x1b(B%;\x1b[0%?%p6%t;1%;%?%p1%t;7%;m"},
        {"op", "\x1b[39;49m"},
        {"setaf", "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"},
        {"setab", "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m"},
    };
    entry.extended_booleans = {{"AX", true}, {"XT", true}};
    entry.extended_numbers = {{"U8", 1}};
    entry.extended_strings = {{"Ms", "\x1b]52;%p1%s;%p2%s\x07"}, {"E3", "\x1b[3J"}};
    return entry;
}

IoStatus StringOutput::write(std::string_view bytes) {
    // A refused write leaves the sink untouched.
    if (fail_writes_) return Err{IoError::custom(platform::IoErrorKind::BrokenPipe, "write refused")};
    sink_->append(bytes);
    return {};
}

}  // namespace runner::terminal::testing
