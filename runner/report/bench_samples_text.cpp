#include "runner/report/bench_samples_text.hpp"

#include <cmath>
#include <cstdio>

namespace runner::report {
namespace {

std::string grouped(double value) {
    std::string text;
    bool written = false;
    char piece[64];
    for (double power : {1e9, 1e6, 1e3}) {
        if (written || value / power >= 1) {
            auto group = static_cast<unsigned long long>(std::floor(value / power));
            std::snprintf(piece, sizeof piece, written ? "%03llu," : "%llu,", group);
            text += piece;
            written = true;
            value = std::fmod(value, power);
        }
    }
    std::snprintf(piece, sizeof piece, written ? "%06.2f" : "%.2f", value);
    return text + piece;
}

}  // namespace

std::string bench_samples_text(const engine::BenchSamples& samples) {
    char median[64];
    std::snprintf(median, sizeof median, "%14s", grouped(samples.median).c_str());
    std::string text = std::string(median) + " ns/iter (+/- " + grouped(samples.spread()) + ")";
    if (samples.mb_per_second != 0) text += " = " + std::to_string(samples.mb_per_second) + " MB/s";
    return text;
}

}  // namespace runner::report
