#pragma once

#include <filesystem>

namespace golden {

// The project folder whose tool and golden files the suite tests, fixed when
// the suite is built; never taken from the current directory.
std::filesystem::path suite_source_dir();

}  // namespace golden
