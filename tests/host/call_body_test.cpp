// Reading a call's body before any command sees it, and the key that marks the app's own calls.
#include <gtest/gtest.h>

#include <string>

#include "host/call_body.h"
#include "host/call_key.h"

namespace qc {
namespace {

// Copies each character of the text into a RawBody, so a raw result can be compared byte for byte
// with what was sent.
RawBody bytes_of(std::string_view text) { return RawBody(text.begin(), text.end()); }

// nested_arrays(3) is "[[[]]]", which counts as 3 levels because the outermost array is one of
// them.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The whole rejection text for a body past the depth limit; the refusals below compare against it
// exactly.
const std::string kTooDeep = "invalid args: the call's JSON is nested more than 512 levels deep";

// The type matches without regard to case, with blanks around it, and ignores anything after a
// ';'. But "json" must end the subtype, so "application/jsonfoo" and "application/json+foo" are
// refused, as is a blank after the slash.
TEST(CallBody, JsonMediaTypeIsReadExactly) {
  struct Case {
    std::string_view content_type;
    bool json;
  } cases[] = {
      {"application/json", true},
      {"Application/JSON", true},
      {"application/json; charset=utf-8", true},
      {" application/json ;charset=UTF-8", true},
      {"\tapplication/json\t", true},
      {"application/json;", true},
      {"application/jsonfoo", false},
      {"application/json+foo", false},
      {"application/jso", false},
      {"application/ json", false},
      {"text/json", false},
      {"application/octet-stream", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_json_media_type(c.content_type), c.json) << c.content_type;
}

// The depth is the deepest level reached, not a count of matched pairs, so "[[[" gives 3. Brackets
// inside strings are skipped, with escaped quotes and backslashes followed. A closer at level zero
// leaves it at zero, so in "]]]][" the final '[' still reaches level 1.
TEST(CallBody, NestingDepthCountsBracketsOutsideStrings) {
  struct Case {
    std::string text;
    std::size_t depth;
  } cases[] = {
      {"5", 0},
      {"\"[[[{{{\"", 0},
      {"[]", 1},
      {"{}", 1},
      {"[{}]", 2},
      {"[[],[[]]]", 3},
      {R"({"a":[1,{"b":[]}],"c":{}})", 4},
      {R"(["\"[[", "\\", []])", 2},
      {R"(["\\\"[[["])", 1},
      {"]]]][", 1},
      {"[[[", 3},
      {nested_arrays(1000000), 1000000},
  };
  for (const auto& c : cases) EXPECT_EQ(json_nesting_depth(c.text), c.depth) << c.text.substr(0, 40);
}

TEST(CallBody, LoneSurrogateEscapesBecomeReplacementCharacters) {
  struct Case {
    std::string_view text;
    std::string_view repaired;
  } cases[] = {
      {R"("\ud800")", R"("\ufffd")"},
      {R"("\uDBFF")", R"("\ufffd")"},
      {R"("\udc00")", R"("\ufffd")"},
      {R"("a\ud800b\udfffc")", R"("a\ufffdb\ufffdc")"},
      {R"("\ud83d\ude00")", R"("\ud83d\ude00")"},
      {R"("\uD83D\uDE00")", R"("\uD83D\uDE00")"},
      {R"("\ude00\ud83d")", R"("\ufffd\ufffd")"},
      {R"("\ud800\ud800\udc00")", R"("\ufffd\ud800\udc00")"},
      {R"("\ud800\n")", R"("\ufffd\n")"},
      {R"("\ud800)", R"("\ufffd)"},
      {R"("\\ud800")", R"("\\ud800")"},
      {R"("\\\ud800")", R"("\\\ufffd")"},
      {R"("\u00e9\u20ac")", R"("\u00e9\u20ac")"},
      {R"("\ud80")", R"("\ud80")"},
      {R"("\uzzzz")", R"("\uzzzz")"},
      {R"(["\ud800",{"\udc00":1}])", R"(["\ufffd",{"\ufffd":1}])"},
      {"\"ends in a backslash\\", "\"ends in a backslash\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(replace_lone_surrogate_escapes(c.text), c.repaired) << c.text;
}

// An empty JSON body reads as an empty object. A lone surrogate escape reads as U+FFFD, and a
// surrogate pair reads as one four-byte UTF-8 character.
TEST(CallBody, ReadsJsonBytesOrRefuses) {
  auto read = [](std::string_view type, std::string_view text) {
    return read_call_body(type, bytes_of(text));
  };

  auto empty = read("application/json", "");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(std::get<nlohmann::json>(empty.value()), nlohmann::json::object());

  auto args =
      read("application/json; charset=utf-8", R"({"customScripts":null,"blacklistedApps":["\ud800x"]})");
  ASSERT_TRUE(args.ok());
  EXPECT_EQ(std::get<nlohmann::json>(args.value())["blacklistedApps"][0], "\xEF\xBF\xBDx");

  auto pair = read("application/json", R"("\ud83d\ude00")");
  ASSERT_TRUE(pair.ok());
  EXPECT_EQ(std::get<nlohmann::json>(pair.value()), "\xF0\x9F\x98\x80");

  // Not JSON, or not sent as JSON: the bytes as they came. JSON text has no raw NUL, so a body with one
  // is not JSON, also where the JSON before it is whole.
  using namespace std::string_literals;
  // The literals carry the s suffix so the embedded NUL, and whatever follows it, stays in the
  // body.
  for (const auto& [type, text] : std::initializer_list<std::pair<std::string_view, std::string>>{
           {"application/json", "{not json"},
           {"application/jsonfoo", "{}"},
           {"application/octet-stream", "[1]"},
           {"", "{}"},
           {"application/json", "{\"a\":1}\0garbage"s},
           {"application/json", "{\"a\":1}\0"s},
           {"application/json", "[1,2] \0"s},
           {"application/json", "\"a\0b\""s},
           {"application/json", "{\"a\":\0 1}"s},
           {"application/json", "\0{}"s},
       }) {
    auto raw = read(type, text);
    ASSERT_TRUE(raw.ok()) << type;
    const auto* bytes = std::get_if<RawBody>(&raw.value());
    // If the body was parsed after all, the message shows the JSON it became.
    EXPECT_NE(bytes, nullptr) << type << " read as " << std::get<nlohmann::json>(raw.value()).dump();
    if (bytes != nullptr) {
      EXPECT_EQ(*bytes, bytes_of(text)) << type;
    }
  }

  // The limit counts every level, the outer object included.
  EXPECT_TRUE(read("application/json", nested_arrays(512)).ok());
  // The outer object plus 511 arrays makes 512 levels, the limit itself.
  EXPECT_TRUE(read("application/json", R"({"a":)" + nested_arrays(511) + "}").ok());
  // Brackets inside a string are not levels, however many there are.
  EXPECT_TRUE(read("application/json", "[\"" + std::string(100000, '[') + "\"]").ok());
  // The last case, 2000 unclosed '[', is not valid JSON. It is still refused for depth rather than
  // returned as raw bytes the way "{not json" was above.
  for (const std::string& deep : {nested_arrays(513), R"({"a":)" + nested_arrays(512) + "}",
                                  R"({"event":"log","payload":)" + nested_arrays(60000) + "}",
                                  R"({"x":)" + nested_arrays(1000000) + "}", std::string(2000, '[')}) {
    auto refused = read("application/json", deep);
    ASSERT_FALSE(refused.ok()) << deep.size();
    EXPECT_EQ(refused.error(), kTooDeep);
  }
  // Raw bytes are never walked as a tree.
  EXPECT_TRUE(read("application/octet-stream", nested_arrays(1000000)).ok());
}

// call_key_text writes two lowercase hex digits per byte and keeps leading zeros, so 0x0f gives
// "0f". same_call_key admits only the exact same text, so a shorter, longer, changed or upper-case
// copy fails, and two empty keys never match.
TEST(CallKey, ComparesWholeKeysOnly) {
  const std::uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
  EXPECT_EQ(call_key_text(bytes), "000fa5ff");

  const std::string key(2 * kCallKeyBytes, 'a');
  struct Case {
    std::string given;
    bool same;
  } cases[] = {
      {key, true},
      {"", false},
      {key.substr(1), false},
      {key + "a", false},
      {"b" + key.substr(1), false},
      {key.substr(1) + "b", false},
      {std::string(2 * kCallKeyBytes, 'A'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(same_call_key(key, c.given), c.same) << c.given;
  EXPECT_FALSE(same_call_key("", "")) << "no key is never a match";
}

}  // namespace
}  // namespace qc
