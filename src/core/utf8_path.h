// Paths to and from UTF-8 text, the form every text of the program has.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qc {

std::filesystem::path path_from_utf8(std::string_view utf8);

// The conversions from a path never throw; the posix/ or windows/ folder has the platform's own.

// Nothing when the path holds something without a text form (invalid bytes, unpaired surrogates).
std::optional<std::string> path_to_utf8(const std::filesystem::path& path);

// The path's bytes in UTF-8 where it has a text form. Otherwise a POSIX path's bytes as they are, and
// a Windows path's unpaired surrogate as the three bytes UTF-8 would give its code point (WTF-8).
std::string path_bytes(const std::filesystem::path& path);

// The path in quoted form (quoted_text): bytes without a text form as \xNN, a Windows path's unpaired
// surrogate as \u{hex}.
std::string quoted_path(const std::filesystem::path& path);

}  // namespace qc
