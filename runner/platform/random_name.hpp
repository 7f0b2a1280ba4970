#pragma once

#include <string>

namespace runner::platform {

// `count` characters, each drawn uniformly from A-Z, a-z and 0-9, for names of
// temporary files and folders that others' must not collide with. Drawn from
// one engine per process, seeded once from the system's random device.
std::string random_alphanumerics(int count);

}  // namespace runner::platform
