/*
 * Checks conversion between UTF-16 and UTF-8 in both directions, and the reading of fixed wide
 * buffers. Going to UTF-8, a valid surrogate pair becomes one character and each unpaired
 * surrogate becomes a replacement character. Going to UTF-16, each invalid UTF-8 sequence becomes
 * replacement units, as many as the rows show. Embedded zeros must pass through both ways, since
 * whole lengths are converted rather than text up to a terminator.
 */
#include "platform/windows/wide_text.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

TEST(WideText, Utf16ToUtf8ReplacesOnlyUnpairedSurrogates) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  };
  const Case cases[] = {
      {L"", ""},
      {L"C:\\", "C:\\"},
      {L"Windows-\u00e9\u20ac", "Windows-\xC3\xA9\xE2\x82\xAC"},
      {std::wstring{L'\xD83D', L'\xDE80'}, "\xF0\x9F\x9A\x80"},                      // a pair: U+1F680
      {std::wstring{L'\xD83D'}, "\xEF\xBF\xBD"},                                     // high at the end
      {std::wstring{L'\xDE80', L'a'}, "\xEF\xBF\xBD" "a"},                           // lone low
      {std::wstring{L'\xD83D', L'\xD83D', L'\xDE80'}, "\xEF\xBF\xBD\xF0\x9F\x9A\x80"},  // high, then a pair
      {std::wstring{L'\xDE80', L'\xD83D'}, "\xEF\xBF\xBD\xEF\xBF\xBD"},              // reversed pair
      {std::wstring{L'a', L'\0', L'b'}, std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_from_wide(c.wide), c.utf8);
}

TEST(WideText, Utf8ToUtf16ReplacesEachInvalidSequence) {
  struct Case {
    std::string utf8;
    std::wstring wide;
  };
  // The replacement unit, repeated in the rows below as many times as each input should produce.
  const std::wstring fffd(1, L'\xFFFD');
  const Case cases[] = {
      {"-NoProfile", L"-NoProfile"},
      {"\xF0\x9F\x94\x8D", std::wstring{L'\xD83D', L'\xDD0D'}},
      {"\xC3", fffd},                            // cut short
      {"\xC0\xAF", fffd + fffd},                 // overlong
      {"\xED\xA0\x80", fffd + fffd + fffd},      // an encoded surrogate
      {"\xE2\x82" "a", fffd + L"a"},             // one replacement for the truncated sequence
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xFF" "b", fffd + L"b"},
  };
  for (const auto& c : cases) EXPECT_EQ(wide_from_utf8(c.utf8), c.wide) << c.utf8;
}

TEST(WideText, FixedBuffersEndAtTheirFirstZero) {
  const wchar_t label[8] = L"DATA\0xy";
  // The array holds "DATA", a zero, then "xy"; only the part before the first zero comes back.
  EXPECT_EQ(up_to_first_zero({label, 8}), L"DATA");
  // A literal with no zero inside comes back whole.
  EXPECT_EQ(up_to_first_zero(L"NTFS"), L"NTFS");
}

}  // namespace
}  // namespace qc
