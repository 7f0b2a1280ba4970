#pragma once

#include <memory>

#include "runner/terminal/terminfo_description.hpp"
#include "runner/terminal/terminfo_expand.hpp"
#include "runner/terminal/text_output.hpp"

namespace runner::terminal {

// A terminal driven through its capability description. Plain writes and
// flushes go to the inner output unchanged; colour changes are escape
// sequences written into the same output, so they also reach a redirected file.
class TerminfoTerminal final : public TextOutput {
public:
    TerminfoTerminal(std::unique_ptr<TextOutput> inner, TerminfoDescription description);

    IoStatus write(std::string_view bytes) override;
    IoStatus flush() override;
    bool is_terminal() const override { return true; }

    // Writes setaf for `colour`; a bright colour (8 to 15) that the terminal
    // cannot show becomes its normal form. Nothing is written for a colour
    // the terminal does not have. A setaf that cannot be expanded is an
    // InvalidData error carrying the expansion's error text.
    Result<bool, IoError> set_foreground(unsigned color) override;
    // Writes the first of sgr0, sgr and op that the description has.
    Result<bool, IoError> reset() override;

    // The description's colour count when it has both setaf and setab, else 0.
    unsigned color_count() const { return color_count_; }
    const TerminfoDescription& description() const { return description_; }

private:
    Result<bool, IoError> write_capability(const std::string& capability, std::span<const TerminfoValue> parameters);

    std::unique_ptr<TextOutput> inner_;
    TerminfoDescription description_;
    unsigned color_count_ = 0;
    TerminfoVariables variables_;
};

}  // namespace runner::terminal
