/*
 * Colours an output by expanding terminfo capabilities and writing the result into the same stream
 * as the text. Both set_foreground and reset pick a capability string and leave the expansion,
 * padding removal and write to write_capability. They return true once the sequence is written,
 * false when there is nothing suitable to write, and an error when expansion or writing fails.
 */
#include "runner/terminal/terminal.hpp"

#include <array>

namespace runner::terminal {
namespace {

unsigned color_count_of(const TerminfoDescription& description) {
    if (description.string("setaf") == nullptr || description.string("setab") == nullptr) return 0;
    return static_cast<unsigned>(description.number("colors").value_or(0));
}

}  // namespace

// The colour count is taken from the description_ member after the move, so description_ must stay
// declared before color_count_.
TerminfoTerminal::TerminfoTerminal(std::unique_ptr<TextOutput> inner, TerminfoDescription description)
    : inner_(std::move(inner)), description_(std::move(description)), color_count_(color_count_of(description_)) {}

IoStatus TerminfoTerminal::write(std::string_view bytes) { return inner_->write(bytes); }

IoStatus TerminfoTerminal::flush() { return inner_->flush(); }

Result<bool, IoError> TerminfoTerminal::set_foreground(unsigned color) {
    // With 8 colours, 9 becomes 1; with 16 it stays 9; with 4, 12 becomes 4 and is then refused.
    if (color >= 8 && color < 16 && color >= color_count_) color -= 8;
    if (color >= color_count_) return false;
    // color_count_ came from a 32-bit signed number, so the colour fits one.
    const std::array<TerminfoValue, 1> parameters{static_cast<std::int32_t>(color)};
    return write_capability(*description_.string("setaf"), parameters);
}

Result<bool, IoError> TerminfoTerminal::reset() {
    for (std::string_view name : {"sgr0", "sgr", "op"}) {
        if (const std::string* capability = description_.string(name)) return write_capability(*capability, {});
    }
    return false;
}

Result<bool, IoError> TerminfoTerminal::write_capability(const std::string& capability,
                                                         std::span<const TerminfoValue> parameters) {
    // Passing the variables_ member lets values stored under A to Z carry over from one capability
    // to the next.
    auto expanded = expand_terminfo(capability, parameters, variables_);
    if (!expanded) return Err{IoError::custom(platform::IoErrorKind::InvalidData, std::move(expanded).error())};
    if (IoStatus status = inner_->write(without_padding(expanded.value())); !status) return Err{status.error()};
    return true;
}

}  // namespace runner::terminal
