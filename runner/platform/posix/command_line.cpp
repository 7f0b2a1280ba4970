#include "runner/platform/command_line.hpp"

namespace runner::platform {

// The arguments are bytes as the caller gave them; they are not re-encoded.
std::vector<std::string> process_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace runner::platform
