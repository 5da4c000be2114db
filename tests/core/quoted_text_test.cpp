#include "core/quoted_text.h"

#include <gtest/gtest.h>

namespace {

// The three-byte form of a surrogate code point is how a Windows path keeps an unpaired surrogate;
// it has no text form, so it is named by its code, and anything short of it stays bytes.
TEST(QuotedText, SurrogateCodePointsAreNamedByTheirCode) {
  const struct {
    std::string bytes;
    std::string quoted;
  } cases[] = {
      {"\xED\xA0\x80", R"("\u{d800}")"},
      {"a\xED\xBF\xBF"
       "b",
       R"("a\u{dfff}b")"},
      {"\xED\xA0\xBD\xED\xB4\x8D", R"("\u{d83d}\u{dd0d}")"},  // a pair written as two: still no text form
      {"\xED\xA0", R"("\xed\xa0")"},
      {"\xED\xA0\x41", R"("\xed\xa0A")"},
      {"\xED\x9F\xBF", "\"\xED\x9F\xBF\""},  // U+D7FF, the last character before the surrogates
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qc::quoted_text(c.bytes, qc::SurrogateBytes::code_point), c.quoted) << c.quoted;
  }
}

// Bytes that are no UTF-8, the three-byte form of a surrogate included, are shown by their value: a
// POSIX file name is bytes, and these bytes name no code point there.
TEST(QuotedText, InvalidBytesAreShownByTheirValue) {
  const struct {
    std::string bytes;
    std::string quoted;
  } cases[] = {
      {"\xED\xA0\x80", R"("\xed\xa0\x80")"},
      {"\xED\xBF\xBF", R"("\xed\xbf\xbf")"},
      {"a\xED\xA0\x80"
       "b",
       R"("a\xed\xa0\x80b")"},
      {"\xED\xA0\xBD\xED\xB4\x8D", R"("\xed\xa0\xbd\xed\xb4\x8d")"},
      {"/x/\xED\xA0\x80\xFF\xC3\xA9\t\xED\xBF\xBF", "\"/x/\\xed\\xa0\\x80\\xff\xC3\xA9\\t\\xed\\xbf\\xbf\""},
      {"\xED\x9F\xBF\xED\xA0\x80", "\"\xED\x9F\xBF\\xed\\xa0\\x80\""},  // U+D7FF, then a surrogate's bytes
      {"\xED\xA0", R"("\xed\xa0")"},
      {"\xFF", R"("\xff")"},
  };
  for (const auto& c : cases) EXPECT_EQ(qc::quoted_text(c.bytes), c.quoted) << c.quoted;
}

}  // namespace
