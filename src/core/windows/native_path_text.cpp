// Windows paths are UTF-16 units that may hold unpaired surrogates, on which std::filesystem's own
// conversions throw; the units are converted here, an unpaired surrogate kept as its code point.
#include "core/quoted_text.h"
#include "core/utf8_path.h"
#include "core/windows/utf16_text.h"

namespace qc {

std::string path_bytes(const std::filesystem::path& path) {
  return utf8_from_utf16(path.native(), UnpairedSurrogate::keep).bytes;
}

std::optional<std::string> path_to_utf8(const std::filesystem::path& path) {
  auto converted = utf8_from_utf16(path.native(), UnpairedSurrogate::keep);
  if (converted.had_unpaired_surrogate) return std::nullopt;
  return std::move(converted.bytes);
}

std::string quoted_path(const std::filesystem::path& path) {
  return quoted_text(path_bytes(path), SurrogateBytes::code_point);
}

}  // namespace qc
