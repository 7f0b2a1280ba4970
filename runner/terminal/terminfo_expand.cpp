/*
 * Expands parameterized terminal capability strings and strips padding marks from the result.
 * Expansion is a small stack machine: literal text is copied to the output, and each % escape
 * pushes, pops, computes, prints or jumps forward. Formatting escapes are parsed into a
 * specification, then the popped value is rendered with its sign or base prefix kept apart from
 * its digits until padding is done. Stack, parameters and lower-case variables live for one
 * expansion, while upper-case variables live in storage the caller passes in. The first error ends
 * the expansion and is returned as text in place of the output.
 */
#include "runner/terminal/terminfo_expand.hpp"

#include <optional>
#include <vector>

namespace runner::terminal {
namespace {

using ExpandError = Err<std::string>;

// Widths and precisions beyond this come only from corrupted descriptions; a
// bound keeps such a string from allocating without limit.
constexpr std::size_t max_field_width = 4096;

// The parsed form of one formatting escape; a bare %d or %s uses these defaults with only the
// conversion set. The precision is optional because absent and zero differ: a zero value prints as
// 0 without a precision but as nothing with a precision of 0.
struct FormatSpec {
    bool left_align = false;
    bool plus_sign = false;
    bool space_sign = false;
    bool alternate = false;
    bool zero_pad = false;
    std::size_t width = 0;
    std::optional<std::size_t> precision;
    char conversion = 'd';
};

// Builds the digits from the lowest up by inserting at the front: 26 in base 16 gives a, then 1a.
// The loop tests at its end so that 0 still yields one digit.
std::string digits_of(std::uint32_t value, unsigned base, bool upper) {
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), symbols[value % base]);
        value /= base;
    } while (value != 0);
    return digits;
}

// The prefix (sign or 0x) is separate so that zeros go between it and the digits. With prefix -,
// body 5 and width 4 the result is -005 with zero padding, "-5  " left-aligned and "  -5"
// otherwise. Left alignment wins over zero padding, and text already as wide as the field is never
// cut.
std::string padded(std::string prefix, std::string body, const FormatSpec& spec, bool zero_pad_allowed) {
    std::size_t length = prefix.size() + body.size();
    if (length >= spec.width) return prefix + body;
    std::size_t fill = spec.width - length;
    if (spec.left_align) return prefix + body + std::string(fill, ' ');
    if (spec.zero_pad && zero_pad_allowed) return prefix + std::string(fill, '0') + body;
    return std::string(fill, ' ') + prefix + body;
}

// printf's integer conversions, on the value as a 32-bit int.
std::string format_number(std::int32_t value, const FormatSpec& spec) {
    std::string prefix;
    std::string digits;
    if (spec.conversion == 'd') {
        // Widened to 64 bits because the lowest 32-bit value, -2147483648, has no positive 32-bit
        // signed counterpart; its magnitude still fits the unsigned argument below.
        std::int64_t wide = value;
        if (wide < 0)
            prefix = "-";
        else if (spec.plus_sign)
            prefix = "+";
        else if (spec.space_sign)
            prefix = " ";
        digits = digits_of(static_cast<std::uint32_t>(wide < 0 ? -wide : wide), 10, false);
    } else {
        // The other conversions show the two's complement bits, so -1 in hexadecimal is ffffffff
        // and no sign is printed.
        auto bits = static_cast<std::uint32_t>(value);
        unsigned base = spec.conversion == 'o' ? 8 : 16;
        digits = digits_of(bits, base, spec.conversion == 'X');
        if (spec.alternate && bits != 0 && base == 16) prefix = spec.conversion == 'X' ? "0X" : "0x";
    }
    // The precision is a minimum digit count: 7 with precision 3 becomes 007. This must come
    // before the octal step below, which adds a leading 0 only when the digits do not already
    // start with one and also restores the 0 of an emptied zero value.
    if (spec.precision) {
        if (*spec.precision == 0 && value == 0) digits.clear();
        if (digits.size() < *spec.precision) digits.insert(0, *spec.precision - digits.size(), '0');
    }
    if (spec.alternate && spec.conversion == 'o' && (digits.empty() || digits.front() != '0')) digits.insert(0, "0");
    // As in printf, a precision turns zero padding off.
    return padded(std::move(prefix), std::move(digits), spec, !spec.precision);
}

// For text the precision is a maximum length in bytes, so abc with precision 2 gives ab. Zero
// padding is refused, so a 0 flag still fills with spaces.
std::string format_text(const std::string& text, const FormatSpec& spec) {
    std::string body = spec.precision ? text.substr(0, *spec.precision) : text;
    return padded({}, std::move(body), spec, false);
}

// The state of one expansion. It holds a view of the capability and a reference to the persistent
// variables, so both must outlive it, and run is meant for one call because it moves the output
// away.
class Expander {
public:
    Expander(std::string_view capability, std::span<const TerminfoValue> parameters, TerminfoVariables& variables)
        : text_(capability), variables_(variables) {
        // Parameters are copied, so %i changes this expansion's values and not the caller's. Those
        // after the ninth are ignored, and missing ones keep the default value.
        for (std::size_t i = 0; i < parameters.size() && i < parameters_.size(); ++i) parameters_[i] = parameters[i];
    }

    Result<std::string, std::string> run() {
        while (position_ < text_.size()) {
            char c = text_[position_++];
            if (c != '%') {
                output_ += c;
                continue;
            }
            // Helpers return an empty optional for success and a message for failure. On failure
            // the output so far is dropped, but persistent variables already set by %P keep their
            // new values.
            if (auto error = escape()) return ExpandError{std::move(*error)};
        }
        return std::move(output_);
    }

private:
    using Error = std::optional<std::string>;

    std::optional<char> next() {
        if (position_ >= text_.size()) return std::nullopt;
        return text_[position_++];
    }

    // An empty stack leaves the target untouched, so a failed %P does not overwrite its variable.
    Error pop(TerminfoValue& value) {
        if (stack_.empty()) return "stack underflow";
        value = std::move(stack_.back());
        stack_.pop_back();
        return std::nullopt;
    }

    // The value is taken off the stack before its type is checked; a text is not converted to a
    // number. The escape character serves only the message.
    Error pop_number(std::int32_t& number, char escape_char) {
        TerminfoValue value;
        if (auto error = pop(value)) return error;
        if (auto* held = std::get_if<std::int32_t>(&value)) {
            number = *held;
            return std::nullopt;
        }
        return std::string("%") + escape_char + " needs a number on the stack, but found a text";
    }

    Error pop_text(std::string& text, char escape_char) {
        TerminfoValue value;
        if (auto error = pop(value)) return error;
        if (auto* held = std::get_if<std::string>(&value)) {
            text = std::move(*held);
            return std::nullopt;
        }
        return std::string("%") + escape_char + " needs a text on the stack, but found a number";
    }

    // Operators compute in 64 bits and are narrowed here, so 2147483647 + 1 wraps to -2147483648
    // instead of overflowing a signed 32-bit type.
    void push(std::int64_t number) { stack_.emplace_back(static_cast<std::int32_t>(number)); }

    // One escape after its %.
    Error escape() {
        auto c = next();
        if (!c) return "the string ends inside a % escape";
        switch (*c) {
            case '%': output_ += '%'; return std::nullopt;
            case 'c': {
                std::int32_t number = 0;
                if (auto error = pop_number(number, 'c')) return error;
                // Only the low byte is written: 321 gives the byte 65, the letter A.
                output_ += static_cast<char>(static_cast<unsigned char>(number));
                return std::nullopt;
            }
            case 'd':
            case 'o':
            case 'x':
            case 'X':
            case 's': {
                FormatSpec spec;
                spec.conversion = *c;
                return formatted(spec);
            }
            case ':':
            case '#':
            case ' ':
            case '.':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            // Steps back onto the character just read, because the format parser must see it as a
            // colon, flag, width digit or point.
            case '9': --position_; return format_with_spec();
            case 'p': {
                auto digit = next();
                if (!digit || *digit < '1' || *digit > '9') return "%p needs a parameter number from 1 to 9";
                stack_.push_back(parameters_[static_cast<std::size_t>(*digit - '1')]);
                return std::nullopt;
            }
            case 'P':
            case 'g': return variable(*c);
            case '\'': {
                auto constant = next();
                auto close = next();
                if (!constant || close != '\'') return "a %' character constant is not closed";
                // Going through unsigned char makes bytes above 127 push 128 to 255 rather than
                // negative numbers.
                push(static_cast<unsigned char>(*constant));
                return std::nullopt;
            }
            case '{': return integer_constant();
            case 'l': {
                std::string text;
                if (auto error = pop_text(text, 'l')) return error;
                push(static_cast<std::int64_t>(text.size()));
                return std::nullopt;
            }
            case '+':
            case '-':
            case '*':
            case '/':
            case 'm':
            case '&':
            case '|':
            case '^':
            case '=':
            case '>':
            case '<':
            case 'A':
            case 'O': return binary(*c);
            case '!':
            case '~': {
                std::int32_t number = 0;
                if (auto error = pop_number(number, *c)) return error;
                // The first is a logical not, giving 1 or 0; the second flips all bits, so ~0 is
                // -1.
                push(*c == '!' ? (number == 0 ? 1 : 0) : ~number);
                return std::nullopt;
            }
            case 'i':
                // Turns zero-based positions into one-based ones: parameters 4 and 9 become 5 and
                // 10. It affects later %p escapes, not values already on the stack, and leaves
                // text parameters alone.
                for (std::size_t i = 0; i < 2; ++i) {
                    if (auto* number = std::get_if<std::int32_t>(&parameters_[i]))
                        *number = static_cast<std::int32_t>(static_cast<std::int64_t>(*number) + 1);
                }
                return std::nullopt;
            // These only mark where a conditional starts and ends; the jumps are made by %t and
            // %e, so reaching either marker during normal expansion does nothing.
            case '?':
            case ';': return std::nullopt;
            case 't': {
                std::int32_t condition = 0;
                if (auto error = pop_number(condition, 't')) return error;
                // In %?%p1%tA%eB%; a first parameter of 0 jumps past %e and writes B. Any other
                // number falls through and writes A, and the %e then jumps past %; over B.
                if (condition == 0) skip_conditional(true);
                return std::nullopt;
            }
            case 'e':
                // Reached at the end of a then-part that was taken.
                skip_conditional(false);
                return std::nullopt;
            default: return std::string("unknown escape %") + *c;
        }
    }

    // Shared by %P, which pops into the variable, and %g, which pushes a copy of it. A variable
    // can hold a number or a text.
    Error variable(char operation) {
        auto name = next();
        TerminfoValue* slot = nullptr;
        if (name && *name >= 'a' && *name <= 'z') slot = &local_[static_cast<std::size_t>(*name - 'a')];
        if (name && *name >= 'A' && *name <= 'Z') slot = &variables_.persistent[static_cast<std::size_t>(*name - 'A')];
        if (slot == nullptr) return std::string("%") + operation + " needs a variable name from a to z or A to Z";
        if (operation == 'g') {
            stack_.push_back(*slot);
            return std::nullopt;
        }
        return pop(*slot);
    }

    // Only digits are accepted, so a minus sign is an error and negative values have to be
    // computed. The constant 4294967297 wraps to 1.
    Error integer_constant() {
        std::int64_t number = 0;
        bool any_digit = false;
        for (;;) {
            auto c = next();
            if (!c) return "a %{ integer constant is not closed";
            if (*c == '}') break;
            if (*c < '0' || *c > '9') return "a %{ integer constant holds a character that is not a digit";
            // Keeps the value in 32 bits as it grows, the way the terminal's own arithmetic wraps.
            number = static_cast<std::int32_t>(number * 10 + (*c - '0'));
            any_digit = true;
        }
        if (!any_digit) return "a %{ integer constant has no digits";
        push(number);
        return std::nullopt;
    }

    Error binary(char operation) {
        std::int32_t right = 0;
        std::int32_t left = 0;
        // The right operand was pushed last and comes off first, so %{7}%{2}%- gives 5 and not -5.
        // Swapping the two pops would break -, /, m, < and >.
        if (auto error = pop_number(right, operation)) return error;
        if (auto error = pop_number(left, operation)) return error;
        std::int64_t x = left;
        std::int64_t y = right;
        switch (operation) {
            case '+': push(x + y); break;
            case '-': push(x - y); break;
            case '*': push(x * y); break;
            case '/':
                if (y == 0) return "division by zero";
                // In 64 bits, -2147483648 divided by -1 is representable and then wraps in push;
                // in 32 bits that division would be undefined.
                push(x / y);
                break;
            case 'm':
                if (y == 0) return "division by zero";
                push(x % y);
                break;
            case '&': push(x & y); break;
            case '|': push(x | y); break;
            case '^': push(x ^ y); break;
            case '=': push(x == y); break;
            case '>': push(x > y); break;
            case '<': push(x < y); break;
            case 'A': push(x != 0 && y != 0); break;
            case 'O': push(x != 0 || y != 0); break;
            default: break;
        }
        return std::nullopt;
    }

    // %[[:]flags][width[.precision]][doxXs]; without the colon only the flags
    // that are not operators (# and space, and 0 as the start of a width) can appear.
    Error format_with_spec() {
        FormatSpec spec;
        // The caller has stepped back onto a character it already read, so this index is in range.
        bool colon = text_[position_] == ':';
        if (colon) ++position_;
        // Flags may repeat and come in any order. A leading 0 is taken here and not as part of the
        // width, so %03d with 7 has zero padding and width 3 and prints 007.
        for (; position_ < text_.size(); ++position_) {
            char flag = text_[position_];
            if (flag == '#')
                spec.alternate = true;
            else if (flag == ' ')
                spec.space_sign = true;
            else if (flag == '0')
                spec.zero_pad = true;
            else if (colon && flag == '-')
                spec.left_align = true;
            else if (colon && flag == '+')
                spec.plus_sign = true;
            else
                break;
        }
        if (auto error = field_number(spec.width)) return error;
        if (position_ < text_.size() && text_[position_] == '.') {
            ++position_;
            // A point without digits after it means a precision of 0, not an absent one.
            std::size_t precision = 0;
            if (auto error = field_number(precision)) return error;
            spec.precision = precision;
        }
        auto conversion = next();
        if (!conversion) return "the string ends inside a % format";
        if (std::string_view("doxXs").find(*conversion) == std::string_view::npos)
            return std::string("unknown format conversion %") + *conversion;
        spec.conversion = *conversion;
        return formatted(spec);
    }

    // Reads no digits as 0. The limit is checked after every digit, so the number cannot exceed
    // 40969 before the error and cannot overflow.
    Error field_number(std::size_t& number) {
        number = 0;
        while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9') {
            number = number * 10 + static_cast<std::size_t>(text_[position_++] - '0');
            if (number > max_field_width) return "a format width or precision is too large";
        }
        return std::nullopt;
    }

    // Common end of the plain and the flagged forms. %s accepts only a text and the other
    // conversions only a number; a mismatch is an error.
    Error formatted(const FormatSpec& spec) {
        if (spec.conversion == 's') {
            std::string text;
            if (auto error = pop_text(text, 's')) return error;
            output_ += format_text(text, spec);
            return std::nullopt;
        }
        std::int32_t number = 0;
        if (auto error = pop_number(number, spec.conversion)) return error;
        output_ += format_number(number, spec);
        return std::nullopt;
    }

    // Skips to the else-part (`to_else`) or past the end of the current
    // conditional, stepping over nested ones. A string that ends first simply ends.
    void skip_conditional(bool to_else) {
        // Counts the conditionals opened inside the skipped text, so that their %e and %; are not
        // taken for those of the current one. When skipping to the end, a %e at depth 0 is passed
        // over too, which drops a whole else-if chain at once.
        int depth = 0;
        while (position_ < text_.size()) {
            if (text_[position_++] != '%') continue;
            // Consuming the character after each % keeps %% together, so the e in %%e is not
            // mistaken for an else.
            auto c = next();
            if (!c) return;
            if (*c == '?') {
                ++depth;
            } else if (*c == ';') {
                if (depth == 0) return;
                --depth;
            } else if (*c == 'e' && to_else && depth == 0) {
                return;
            } else if (*c == '\'') {
                // A character constant may hold a % of its own.
                position_ = std::min(text_.size(), position_ + 2);
            }
        }
    }

    std::string_view text_;
    std::size_t position_ = 0;
    std::array<TerminfoValue, 9> parameters_{};
    // Lower-case variables start afresh with each expansion, whereas the upper-case ones are
    // written straight into the caller's storage.
    std::array<TerminfoValue, 26> local_{};
    TerminfoVariables& variables_;
    std::vector<TerminfoValue> stack_;
    std::string output_;
};

}  // namespace

// Each call uses a new Expander, so only the upper-case variables carry over to the next call.
// Padding marks such as $<5> are ordinary text here and remain in the result.
Result<std::string, std::string> expand_terminfo(std::string_view capability, std::span<const TerminfoValue> parameters,
                                                 TerminfoVariables& variables) {
    return Expander(capability, parameters, variables).run();
}

// Removes well-formed padding marks, so a$<5>b becomes ab; no delay is performed. Anything that
// only resembles a mark, such as $<> or $<x>, is kept as it is.
std::string without_padding(std::string_view expanded) {
    std::string output;
    std::size_t i = 0;
    while (i < expanded.size()) {
        if (expanded.compare(i, 2, "$<") == 0) {
            // $< digits [. digits] [* or /]... >
            std::size_t j = i + 2;
            // Counts digits on both sides of the point: $<.5> is a mark, but $<.> is not.
            std::size_t digit_count = 0;
            auto skip_digits = [&] {
                while (j < expanded.size() && expanded[j] >= '0' && expanded[j] <= '9') {
                    ++j;
                    ++digit_count;
                }
            };
            skip_digits();
            if (j < expanded.size() && expanded[j] == '.') {
                ++j;
                skip_digits();
            }
            while (j < expanded.size() && (expanded[j] == '*' || expanded[j] == '/')) ++j;
            if (digit_count > 0 && j < expanded.size() && expanded[j] == '>') {
                i = j + 1;
                continue;
            }
        }
        // Also reached when a mark turns out malformed: only its $ is copied, and scanning goes on
        // from the next character, so a proper mark further on is still found.
        output += expanded[i++];
    }
    return output;
}

}  // namespace runner::terminal
