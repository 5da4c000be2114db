/*
 * Trims Unicode White_Space characters from both ends of a UTF-8 text, decoding one code point at
 * a time without validating. From the front it steps by the length the lead byte announces. From
 * the back it walks over continuation bytes to the lead byte and decodes what lies between.
 */
#include "core/white_space.h"

#include <cstddef>

namespace qc {
namespace {

// Decodes the (valid) code point of `length` bytes at `text[i]`.
char32_t decode_at(std::string_view text, std::size_t i, std::size_t length) {
  const auto byte = [&](std::size_t k) {
    return static_cast<char32_t>(static_cast<unsigned char>(text[i + k]));
  };
  switch (length) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

std::size_t length_from_lead(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

}  // namespace

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    const std::size_t length = length_from_lead(static_cast<unsigned char>(utf8[begin]));
    // A sequence cut off by the end of the text stops the front trim instead of reading past the
    // end.
    if (begin + length > utf8.size() || !is_unicode_white_space(decode_at(utf8, begin, length))) break;
    begin += length;
  }
  std::size_t end = utf8.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
    if (!is_unicode_white_space(decode_at(utf8, start, end - start))) break;
    end = start;
  }
  return utf8.substr(begin, end - begin);
}

}  // namespace qc
