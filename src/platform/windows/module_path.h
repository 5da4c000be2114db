// The running executable's own path, as the loader knows it.
#pragma once

#include <filesystem>
#include <optional>

namespace qc {

// GetModuleFileNameW of the executable, in full however long.
std::optional<std::filesystem::path> executable_path();

}  // namespace qc
