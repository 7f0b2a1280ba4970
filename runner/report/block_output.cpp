#include "runner/report/block_output.hpp"

#include <utility>

namespace runner::report {

namespace {

constexpr std::size_t block_size = 64 * 1024;

}  // namespace

IoStatus BlockOutput::write(std::string_view bytes) {
    gathered_.append(bytes);
    if (gathered_.size() < block_size) return {};
    // Dropped also when the write fails: writing it again would repeat what went out.
    return inner_.write(std::exchange(gathered_, {}));
}

IoStatus BlockOutput::finish() {
    IoStatus written = gathered_.empty() ? IoStatus{} : inner_.write(std::exchange(gathered_, {}));
    IoStatus flushed = inner_.flush();
    return written ? flushed : written;
}

}  // namespace runner::report
