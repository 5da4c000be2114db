#include "core/quoted_text.h"

#include "core/utf8_repair.h"

namespace qc {
namespace {

// Controls, invisible format characters, separators other than the blank, and private-use code points.
bool is_non_printing(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x1680 || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xE0000 && c <= 0xE007F) ||
         c >= 0xF0000 || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F || c == 0x180E;
}

// Writes the hexadecimal digits most significant first without leading zeros: 0x200B gives "200b"
// and 0 gives "0".
void append_hex(std::string& out, unsigned value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), kHex[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  out += digits;
}

void append_code(std::string& out, char32_t c) {
  out += "\\u{";
  append_hex(out, static_cast<unsigned>(c));
  out += "}";
}

// The length of the valid UTF-8 sequence at the front of `text`, or 0 when it is not one.
std::size_t valid_sequence_length(std::string_view text) {
  // Tries prefixes of one to four bytes; a valid prefix ends only at a complete character, so the
  // first valid one is the character's length.
  for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    if (is_valid_utf8(text.substr(0, length))) return length;
  }
  return 0;
}

// A surrogate code point in the three bytes UTF-8 would give it (WTF-8). 0 when `text` does not start
// with one.
char32_t leading_surrogate(std::string_view text) {
  if (text.size() < 3) return 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if (byte(0) != 0xED || (byte(1) & 0xE0) != 0xA0 || (byte(2) & 0xC0) != 0x80) return 0;
  // ED A0 80 gives 0xD000 | (0x20 << 6) | 0 = 0xD800; requiring the second byte to lie in A0..BF
  // keeps the result within D800..DFFF.
  return 0xD000 | static_cast<char32_t>((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
}

char32_t decode(std::string_view sequence) {
  const auto byte = [&](std::size_t k) {
    return static_cast<char32_t>(static_cast<unsigned char>(sequence[k]));
  };
  if (sequence.size() == 1) return byte(0);
  // The lead byte keeps 7 minus length bits: for E2 80 8B, E2 is masked to 2, then 0x00 and 0x0B
  // are shifted in, giving U+200B.
  char32_t c = byte(0) & (0x7F >> sequence.size());
  for (std::size_t k = 1; k < sequence.size(); ++k) c = (c << 6) | (byte(k) & 0x3F);
  return c;
}

}  // namespace

std::string quoted_text(std::string_view bytes, SurrogateBytes surrogates) {
  const bool surrogate_codes = surrogates == SurrogateBytes::code_point;
  std::string out = "\"";
  while (!bytes.empty()) {
    const std::size_t length = valid_sequence_length(bytes);
    if (const char32_t surrogate = length == 0 && surrogate_codes ? leading_surrogate(bytes) : 0;
        surrogate != 0) {
      append_code(out, surrogate);
      bytes.remove_prefix(3);
      continue;
    }
    if (length == 0) {
      out += "\\x";
      const auto value = static_cast<unsigned char>(bytes.front());
      // Pads to two digits, so byte 0x05 gives \x05 and 0xFF gives \xff.
      if (value < 0x10) out += '0';
      append_hex(out, value);
      bytes.remove_prefix(1);
      continue;
    }
    const std::string_view sequence = bytes.substr(0, length);
    bytes.remove_prefix(length);
    switch (const char32_t c = decode(sequence)) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (is_non_printing(c)) {
          append_code(out, c);
        } else {
          out += sequence;
        }
    }
  }
  out += "\"";
  return out;
}

}  // namespace qc
