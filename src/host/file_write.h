// Writing a whole file for the file plugin.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/result.h"

namespace qc {

// Replaces the file whole: the bytes go to a new file beside it, which is flushed and then renamed
// over the target, so a failed save leaves the previous file as it was. An existing target must be
// writable by the caller (a read-only report is refused, not replaced) and keeps its mode; a new one
// gets the mode a plain create gives. A symbolic link as the last entry is refused, not followed: the
// scope check has already decided on the resolved path. `shown_path` is the path the error texts
// name: "failed to open file at path: P with error: E" or
// "failed to write bytes to file at path: P with error: E".
Status write_file_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string_view shown_path);

// A fresh name in `target`'s folder for the file a save writes first. Short and fixed in shape, so a
// long target name cannot push it past the system's limit; callers create it exclusively and draw
// again when it is taken.
std::filesystem::path temporary_sibling(const std::filesystem::path& target);

}  // namespace qc
