// The folders of the PATH variable.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace qc {

// In order; ";" outside double quotes separates them, the quotes are dropped, empty ones are skipped:
// `C:\Windows;"C:\Tools;x";;D:\bin` gives C:\Windows, C:\Tools;x and D:\bin.
std::vector<std::filesystem::path> split_path_variable(std::wstring_view value);

}  // namespace qc
