/*
 * Checks to_json_string against fixed expected outputs, and checks that nlohmann::json parses
 * hostile text back unchanged.
 */
#include "core/json_string.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(JsonString, EscapesOnlyQuoteBackslashAndControls) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"", R"("")"},
      {"plain / text", R"("plain / text")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"Gr\xc3\xbc\xc3\x9f \xf0\x9f\x94\x8d", "\"Gr\xc3\xbc\xc3\x9f \xf0\x9f\x94\x8d\""},
  };
  // Only the quote, backslash and bytes below 0x20 are escaped; the slash, DEL and multibyte UTF-8
  // stay as they are.
  for (const auto& c : cases) EXPECT_EQ(qc::to_json_string(c.text), c.json) << c.json;
}

TEST(JsonString, HostileTextArrivesAsData) {
  const std::string hostile = "\"); alert('x'); //\n</script><script>\\u0022";
  const auto parsed = nlohmann::json::parse(qc::to_json_string(hostile));
  EXPECT_EQ(parsed.get<std::string>(), hostile);
}

}  // namespace
