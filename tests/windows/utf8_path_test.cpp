// Windows paths are UTF-16 units, unpaired surrogates included: turned into bytes and text without
// std::filesystem's conversions, which throw on those.
#include "core/utf8_path.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

TEST(Utf8PathOnWindows, UnpairedSurrogatesKeepTheirCodeAndHaveNoText) {
  const struct {
    std::wstring path;
    std::string bytes;
    bool has_text;
  } cases[] = {
      {L"C:\\Temp\\a b.sh", "C:\\Temp\\a b.sh", true},
      {L"caf\u00e9 \u8a66", "caf\xC3\xA9 \xE8\xA9\xA6", true},
      {L"\xD83D\xDD0D", "\xF0\x9F\x94\x8D", true},
      {L"a\xD800", "a\xED\xA0\x80", false},
      {L"\xDC00z", "\xED\xB0\x80z", false},
      {L"\xD800\xD83D\xDD0D", "\xED\xA0\x80\xF0\x9F\x94\x8D", false},
      {L"\xDBFF\xDBFF", "\xED\xAF\xBF\xED\xAF\xBF", false},
  };
  for (const auto& c : cases) {
    const std::filesystem::path path(c.path);
    EXPECT_EQ(path_bytes(path), c.bytes) << c.bytes;
    EXPECT_EQ(path_to_utf8(path).has_value(), c.has_text) << c.bytes;
    if (c.has_text) {
      EXPECT_EQ(*path_to_utf8(path), c.bytes);
    }
  }
}

}  // namespace
}  // namespace qc
