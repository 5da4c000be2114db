#include "core/utf8_path.h"

#include "core/utf8_repair.h"

namespace qc {

std::filesystem::path path_from_utf8(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string path_bytes(const std::filesystem::path& path) {
  try {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
  } catch (const std::exception&) {
    return path.string();
  }
}

std::optional<std::string> path_to_utf8(const std::filesystem::path& path) {
  try {
    const auto text = path.u8string();
    std::string bytes(text.begin(), text.end());
    if (!is_valid_utf8(bytes)) return std::nullopt;
    return bytes;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace qc
