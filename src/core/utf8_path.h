// Paths to and from UTF-8 text, the form every text of the program has.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qc {

std::filesystem::path path_from_utf8(std::string_view utf8);

// Nothing when the path holds something without a text form (invalid bytes, unpaired surrogates).
std::optional<std::string> path_to_utf8(const std::filesystem::path& path);

// The path's bytes in UTF-8 where it has a text form, its raw native bytes otherwise.
std::string path_bytes(const std::filesystem::path& path);

}  // namespace qc
