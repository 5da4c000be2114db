/*
 * Converts text between UTF-8 and UTF-16. The UTF-16 to UTF-8 direction goes to utf8_from_utf16
 * with replacement of unpaired surrogates. The UTF-8 to UTF-16 direction is decoded here, one
 * sequence at a time, by valid_sequence and written out by append_utf16, with a single U+FFFD for
 * each invalid prefix.
 */
#include "platform/windows/wide_text.h"

#include <cstdint>

#include "core/windows/utf16_text.h"

namespace qc {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Above the BMP this writes a surrogate pair. For U+1F600 the value minus 0x10000 is 0xF600,
// giving 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
void append_utf16(std::wstring& out, char32_t code_point) {
  if (code_point < 0x10000) {
    out += static_cast<wchar_t>(code_point);
  } else {
    code_point -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (code_point >> 10));
    out += static_cast<wchar_t>(0xDC00 + (code_point & 0x3FF));
  }
}

// The length of the well-formed sequence at `text[at]` (RFC 3629: no overlongs, no surrogates,
// nothing above U+10FFFF), or 0. A maximal invalid prefix becomes one U+FFFD, as WHATWG decoders do.
std::size_t valid_sequence(std::string_view text, std::size_t at, char32_t& code_point,
                           std::size_t& invalid) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  // These bounds apply to the second byte only. They narrow for E0 and F0 to reject overlongs, for
  // ED to reject surrogates, and for F4 to reject values above U+10FFFF; after the first
  // continuation byte they reset to 80..BF.
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Covers C0, C1, F5 to FF and stray continuation bytes: one byte is consumed as invalid.
    invalid = 1;
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= text.size() || byte(i) < low || byte(i) > high) {
      // The lead byte and the i-1 good continuations before it become one U+FFFD, and decoding
      // resumes at the failing byte. ED A0 80 therefore gives three U+FFFD: A0 exceeds 9F, then A0
      // and 80 are each stray.
      invalid = i;
      return 0;
    }
    code_point = (code_point << 6) | (byte(i) & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

}  // namespace

std::string utf8_from_wide(std::wstring_view text) {
  return utf8_from_utf16(text, UnpairedSurrogate::replace).bytes;
}

std::wstring wide_from_utf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t code_point = 0;
    std::size_t invalid = 0;
    if (const std::size_t length = valid_sequence(text, i, code_point, invalid)) {
      append_utf16(out, code_point);
      i += length;
    } else {
      append_utf16(out, kReplacement);
      // invalid is at least 1 on this path, so the loop always advances.
      i += invalid;
    }
  }
  return out;
}

// With no zero, find returns npos and substr keeps the whole buffer.
std::wstring_view up_to_first_zero(std::wstring_view buffer) { return buffer.substr(0, buffer.find(L'\0')); }

}  // namespace qc
