// Where a program started by a bare name (`powershell`, `bash`) is found.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace qc {

// The folders searched, in order: the running executable's folder first, then the platform's own
// (on Windows the system folder and the Windows folder), then each folder of PATH.
std::vector<std::filesystem::path> program_search_folders();

// The first regular, executable file named `bare_name` (with ".exe" on Windows) in `folders`.
std::optional<std::filesystem::path> find_program(std::string_view bare_name,
                                                  const std::vector<std::filesystem::path>& folders);

}  // namespace qc
