// Windows paths are UTF-16 units that may hold unpaired surrogates, on which std::filesystem's own
// conversions throw; the units are converted here, an unpaired surrogate kept as its code point.
#include <string_view>

#include "core/utf8_path.h"

namespace qc {
namespace {

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-8's encoding, applied to surrogate code points as well (WTF-8).
void append_encoded(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

struct Converted {
  std::string bytes;
  bool has_unpaired_surrogate = false;
};

Converted wtf8_from_units(std::wstring_view units) {
  Converted converted;
  converted.bytes.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(units[i]);
    if (is_high_surrogate(unit) && i + 1 < units.size() &&
        is_low_surrogate(static_cast<char16_t>(units[i + 1]))) {
      const char32_t low = static_cast<char16_t>(units[++i]);
      append_encoded(converted.bytes, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      continue;
    }
    if (is_high_surrogate(unit) || is_low_surrogate(unit)) converted.has_unpaired_surrogate = true;
    append_encoded(converted.bytes, unit);
  }
  return converted;
}

}  // namespace

std::string path_bytes(const std::filesystem::path& path) { return wtf8_from_units(path.native()).bytes; }

std::optional<std::string> path_to_utf8(const std::filesystem::path& path) {
  auto converted = wtf8_from_units(path.native());
  if (converted.has_unpaired_surrogate) return std::nullopt;
  return std::move(converted.bytes);
}

}  // namespace qc
