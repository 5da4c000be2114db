#include <gtest/gtest.h>

#include "core/utf8_repair.h"
#include "core/white_space.h"

namespace qc {
namespace {

TEST(RepairUtf8, ReplacesEachMaximalInvalidSubpart) {
  const struct {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},  // truncated three-byte sequence: one replacement
      {"\xE2\x82"
       "A",
       "\xEF\xBF\xBD"
       "A"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is three invalid bytes
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x9A\x80", "\xF0\x9F\x9A\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(repair_utf8(c.bytes), c.expected) << c.bytes;
  EXPECT_FALSE(is_valid_utf8("a\xFF"));
  EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x9A\x80"));
}

TEST(TrimWhiteSpace, StripsEveryWhiteSpaceCharacterAtBothEnds) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {" \t\r\n3.9\r\n", "3.9"},
      {"\xE3\x80\x80"
       "x"
       "\xC2\xA0",
       "x"},  // ideographic space, no-break space
      {"\xC2\x85"
       "x"
       "\xE2\x80\xA8\xE2\x80\xAF",
       "x"},  // next line, line separator, narrow no-break
      {"\xEF\xBB\xBF"
       "x",
       "\xEF\xBB\xBF"
       "x"},  // a byte-order mark is not white space
      {"\xE2\x80\x8B"
       "x",
       "\xE2\x80\x8B"
       "x"},  // nor is the zero-width space
      {"a b", "a b"},
      {" \xE2\x80\x83 ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace qc
