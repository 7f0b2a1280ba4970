/*
 * Sorts arguments into filters and option occurrences, guided by an option table. A Scanner walks
 * the list once; its position is shared, so a value option can consume the argument after it. Long
 * and short spellings end in the same record step, which files each occurrence under the option's
 * id. Repetitions are kept rather than refused here; find_repetition reports them in a separate
 * pass over the result.
 */
#include "runner/cli/scan_arguments.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "runner/vocabulary/debug_form.hpp"

namespace runner::cli {
namespace {

const OptionSpec* find_long(std::span<const OptionSpec> table, std::string_view name) {
    auto found = std::find_if(table.begin(), table.end(), [&](const OptionSpec& spec) {
        // An empty long name marks an option without a long form. The guard matters for input such
        // as "--=x", whose typed name is empty and would otherwise match such an entry.
        return !spec.long_name.empty() && spec.long_name == name;
    });
    return found == table.end() ? nullptr : &*found;
}

const OptionSpec* find_short(std::span<const OptionSpec> table, char name) {
    auto found = std::find_if(table.begin(), table.end(), [&](const OptionSpec& spec) {
        return spec.short_name != '\0' && spec.short_name == name;
    });
    return found == table.end() ? nullptr : &*found;
}

// The length of the UTF-8 sequence that starts with `lead`, so that an
// unknown non-ASCII short option is named as the whole character. A byte that
// cannot start a sequence stands for itself.
std::size_t sequence_length(unsigned char lead) {
    // Continuation bytes (0x80 to 0xBF), 0xC0, 0xC1 and anything above 0xF4 fall through to 1. For
    // "é", which starts with 0xC3, the result is 2.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    return 1;
}

std::string unrecognized(std::string_view name) { return "Unrecognized option: '" + one_line_form(name) + "'"; }

class Scanner {
public:
    Scanner(std::span<const std::string> arguments, std::span<const OptionSpec> table)
        : arguments_(arguments), table_(table) {}

    Result<ScannedArguments, std::string> run() {
        while (next_ < arguments_.size()) {
            // The position moves on before the argument is examined, so take_value finds the next
            // unread argument at next_.
            const std::string& argument = arguments_[next_++];
            std::optional<std::string> error;
            // An empty argument and a lone "-" are filters. The size test also protects front()
            // and guarantees that short_group receives at least one byte.
            if (argument.size() < 2 || argument.front() != '-') {
                scanned_.filters.push_back(argument);
            } else if (argument == "--") {
                while (next_ < arguments_.size()) scanned_.filters.push_back(arguments_[next_++]);
            } else if (argument.starts_with("--")) {
                error = long_option(std::string_view(argument).substr(2));
            } else {
                error = short_group(std::string_view(argument).substr(1));
            }
            if (error) return Err{std::move(*error)};
        }
        return std::move(scanned_);
    }

private:
    std::optional<std::string> long_option(std::string_view body) {
        // Only the first '=' splits, so "--name=a=b" has the value "a=b". "--name=" attaches an
        // empty value, which differs from none: the next argument is then not consumed.
        std::size_t equals = body.find('=');
        std::string_view name = body.substr(0, equals);
        std::optional<std::string> attached;
        if (equals != std::string_view::npos) attached = std::string(body.substr(equals + 1));

        // A one-character long name is the short option of that character:
        // "--h" is "-h".
        const OptionSpec* spec = name.size() == 1 ? find_short(table_, name.front()) : find_long(table_, name);
        if (spec == nullptr) return unrecognized(name);
        if (spec->arity == Arity::Flag) {
            if (attached) return "Option '" + std::string(name) + "' does not take an argument";
            // The empty text is a placeholder; has() and find_repetition go by the number of
            // entries.
            record(*spec, "");
            return std::nullopt;
        }
        return take_value(*spec, name, std::move(attached));
    }

    std::optional<std::string> short_group(std::string_view letters) {
        std::size_t at = 0;
        while (at < letters.size()) {
            // The minimum keeps a truncated sequence inside the argument: a final byte 0xF0
            // announces 4 bytes, but only 1 is left.
            std::size_t length =
                std::min(sequence_length(static_cast<unsigned char>(letters[at])), letters.size() - at);
            std::string_view letter = letters.substr(at, length);
            at += length;
            const OptionSpec* spec = length == 1 ? find_short(table_, letter.front()) : nullptr;
            if (spec == nullptr) return unrecognized(letter);
            if (spec->arity == Arity::Flag) {
                record(*spec, "");
                continue;
            }
            // A value option ends the group: the rest of it is the value.
            std::optional<std::string> attached;
            // With x a flag and y a value option, "-xy5" records x and gives y the value "5",
            // while "-xy" takes the next argument. An '=' is not stripped here: "-y=5" yields
            // "=5".
            if (at < letters.size()) attached = std::string(letters.substr(at));
            return take_value(*spec, letter, std::move(attached));
        }
        return std::nullopt;
    }

    // A value option takes its attached value or else the next argument,
    // whatever that looks like.
    std::optional<std::string> take_value(const OptionSpec& spec, std::string_view typed,
                                          std::optional<std::string> attached) {
        if (!attached) {
            // Tested before the read below, since next_ may already stand one past the last
            // argument.
            if (next_ == arguments_.size()) return "Argument to option '" + one_line_form(typed) + "' missing";
            attached = arguments_[next_++];
        }
        record(spec, std::move(*attached));
        return std::nullopt;
    }

    void record(const OptionSpec& spec, std::string value) {
        // The id serves as an array index, so every id in the table must be below option_count.
        scanned_.given[static_cast<std::size_t>(spec.id)].push_back(std::move(value));
    }

    std::span<const std::string> arguments_;
    std::span<const OptionSpec> table_;
    std::size_t next_ = 0;
    ScannedArguments scanned_;
};

}  // namespace

std::optional<std::string> ScannedArguments::value(OptionId id) const {
    const std::vector<std::string>& all = values(id);
    if (all.empty()) return std::nullopt;
    // Returns the first occurrence and ignores later ones. A flag that was given yields an empty
    // text, not an absent value.
    return all.front();
}

Result<ScannedArguments, std::string> scan_arguments(std::span<const std::string> arguments,
                                                     std::span<const OptionSpec> table) {
    return Scanner(arguments, table).run();
}

std::optional<std::string> find_repetition(const ScannedArguments& scanned, std::span<const OptionSpec> table) {
    for (const OptionSpec& spec : table) {
        // Occurrences are counted by id, so a short and a long spelling of the same option
        // together count as two.
        if (spec.arity != Arity::RepeatableValue && scanned.values(spec.id).size() > 1)
            return "Option '" + display_name(spec) + "' given more than once";
    }
    return std::nullopt;
}

}  // namespace runner::cli
