/*
 * Turns UTF-16 code units into UTF-8 bytes in one forward pass. A high surrogate directly followed
 * by a low one is joined into its code point, and any other surrogate counts as unpaired: it is
 * either kept as its own code point or replaced by U+FFFD, and the result records that it was met.
 * Every other unit is encoded as it is by append_encoded.
 */
#include "core/windows/utf16_text.h"

#include <cstdint>

namespace qc {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-8's encoding, applied to surrogate code points as well.
void append_encoded(std::string& out, char32_t c) {
  // The first branch that fits picks the shortest form: 0xE9 gives C3 A9, and the surrogate 0xD800
  // gives ED A0 80.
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

}  // namespace

Utf8FromUtf16 utf8_from_utf16(std::wstring_view units, UnpairedSurrogate unpaired) {
  Utf8FromUtf16 converted;
  // One byte per unit is the size for pure ASCII; longer encodings grow the string.
  converted.bytes.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Going through uint16_t keeps only the unit's low 16 bits, whatever the width or signedness
    // of wchar_t.
    const char32_t unit = static_cast<std::uint16_t>(units[i]);
    if (is_high_surrogate(unit) && i + 1 < units.size() &&
        is_low_surrogate(static_cast<std::uint16_t>(units[i + 1]))) {
      const char32_t low = static_cast<std::uint16_t>(units[++i]);
      // For D83D DE00: 0x3D << 10 is 0xF400, plus 0x10000 is 0x1F400, plus 0x200 from the low unit
      // gives U+1F600.
      append_encoded(converted.bytes, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      // A high surrogate at the end or before a non-low unit lands here, as does a low surrogate
      // on its own.
      converted.had_unpaired_surrogate = true;
      append_encoded(converted.bytes, unpaired == UnpairedSurrogate::keep ? unit : kReplacement);
    } else {
      append_encoded(converted.bytes, unit);
    }
  }
  return converted;
}

}  // namespace qc
