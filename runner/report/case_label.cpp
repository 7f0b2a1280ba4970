/*
 * Builds the label that opens a case's result line, and the column width that lines up benchmark
 * names. The width is computed once over a table of descriptors and then passed to each label,
 * which pads benchmark names only and adds the mode text when there is one.
 */
#include "runner/report/case_label.hpp"

#include <algorithm>

namespace runner::report {

using engine::CaseDescriptor;
using engine::PanicExpectation;

std::string padded_name(std::string_view name, std::size_t width) {
    std::string padded(name);
    if (padded.size() < width) padded.append(width - padded.size(), ' ');
    return padded;
}

std::optional<std::string_view> case_mode(const CaseDescriptor& descriptor) {
    // The first match wins, so a case marked both should_panic and no_run reads "should panic",
    // not "compile".
    if (descriptor.ignore) return std::nullopt;
    if (descriptor.should_panic.kind != PanicExpectation::Kind::None) return "should panic";
    if (descriptor.compile_fail) return "compile fail";
    if (descriptor.no_run) return "compile";
    return std::nullopt;
}

std::string case_label(const CaseDescriptor& descriptor, std::size_t name_width) {
    std::string label = "test ";
    label += descriptor.is_benchmark() ? padded_name(descriptor.name, name_width) : descriptor.name;
    if (auto mode = case_mode(descriptor)) {
        label += " - ";
        label += *mode;
    }
    label += " ... ";
    return label;
}

std::size_t benchmark_name_width(const std::vector<CaseDescriptor>& table) {
    std::size_t width = 0;
    for (const auto& descriptor : table) {
        if (descriptor.is_benchmark()) width = std::max(width, descriptor.name.size());
    }
    return width;
}

}  // namespace runner::report
