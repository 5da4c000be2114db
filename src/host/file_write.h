// Writing a whole file for the file plugin.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/result.h"

namespace qc {

// Creates or empties the file and writes all bytes. A symbolic link as the last entry is not
// followed: the scope check has already decided on the resolved path. `shown_path` is the path
// the error texts name: "failed to open file at path: P with error: E" or
// "failed to write bytes to file at path: P with error: E".
Status write_file_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string_view shown_path);

}  // namespace qc
