/*
 * Tests reading the customScripts argument of get_system_info from a call body: the exact
 * rejection texts, when no list comes back, and the object and array forms of an entry. It also
 * tests the helpers behind the messages: the per-field visitor, the field-name matcher, and the
 * quoting and naming of unexpected values. Each rejection is the prefix below followed by the
 * specific message.
 */
#include "model/custom_scripts_arg.h"

#include <limits>

#include <gtest/gtest.h>

#include "core/quoted_text.h"
#include <nlohmann/json.hpp>

#include "model/custom_script_reader.h"
#include "model/unexpected_value.h"

namespace qc {
namespace {

using nlohmann::json;

const std::string prefix = "invalid args `customScripts` for command `get_system_info`: ";

// json::parse throws on malformed text, so every case given here must be valid JSON.
Result<std::optional<std::vector<CustomScript>>> extract(std::string_view args_text) {
  return extract_custom_scripts_arg(InvokeBody{json::parse(args_text)});
}

// A non-array value is named by its kind, with its value for scalars, and an entry must be an
// object or an array. The array form needs exactly 5 elements, but element types are checked as
// they are met, so ["a",{},7] fails on {} before its length 3 is judged.
TEST(CustomScriptsArg, RejectionTexts) {
  const struct {
    const char* args;
    std::string message;
  } cases[] = {
      {R"({"customScripts":5})", "invalid type: integer `5`, expected a sequence"},
      {R"({"customScripts":-7})", "invalid type: integer `-7`, expected a sequence"},
      {R"({"customScripts":18446744073709551615})",
       "invalid type: integer `18446744073709551615`, expected a sequence"},
      {R"({"customScripts":1.0})", "invalid type: floating point `1.0`, expected a sequence"},
      {R"({"customScripts":2.5e-9})", "invalid type: floating point `2.5e-9`, expected a sequence"},
      {R"({"customScripts":{}})", "invalid type: map, expected a sequence"},
      {R"({"customScripts":false})", "invalid type: boolean `false`, expected a sequence"},
      {R"({"customScripts":"a\"b"})", "invalid type: string \"a\\\"b\", expected a sequence"},
      {R"({"customScripts":[true]})", "invalid type: boolean `true`, expected struct CustomScript"},
      {R"({"customScripts":[null]})", "invalid type: null, expected struct CustomScript"},
      {R"({"customScripts":[3]})", "invalid type: integer `3`, expected struct CustomScript"},
      {R"({"customScripts":[{"description":"d","windows":"a.ps1"}]})", "missing field `title`"},
      {R"({"customScripts":[{}]})", "missing field `title`"},
      {R"({"customScripts":[{"title":"t"}]})", "missing field `description`"},
      {R"({"customScripts":[{"title":5}]})", "invalid type: integer `5`, expected a string"},
      {R"({"customScripts":[{"title":2,"description":1}]})", "invalid type: integer `1`, expected a string"},
      {R"({"customScripts":[{"title":null,"description":"d"}]})", "invalid type: null, expected a string"},
      {R"({"customScripts":[{"Title":"t","description":"d"}]})", "missing field `title`"},
      {R"({"customScripts":[{"title":"t","description":"d","windows":3}]})",
       "invalid type: integer `3`, expected a string"},
      {R"({"customScripts":[{"title":"t","description":"d","linux":[]}]})",
       "invalid type: sequence, expected a string"},
      {R"({"customScripts":[["a","b","c","d"]]})",
       "invalid length 4, expected struct CustomScript with 5 elements"},
      {R"({"customScripts":[[]]})", "invalid length 0, expected struct CustomScript with 5 elements"},
      {R"({"customScripts":[["a","b",null,null,null,"f"]]})",
       "invalid length 6, expected fewer elements in array"},
      {R"({"customScripts":[[1,"b",null,null,null]]})", "invalid type: integer `1`, expected a string"},
      {R"({"customScripts":[["a",{},7]]})", "invalid type: map, expected a string"},
      {R"({"customScripts":[{"title":"t","description":"d"},false]})",
       "invalid type: boolean `false`, expected struct CustomScript"},
  };
  // nlohmann::json objects keep keys sorted, so "description" is visited before "title", and
  // {"title":2,"description":1} reports the 1.
  for (const auto& c : cases) {
    const auto result = extract(c.args);
    ASSERT_FALSE(result.ok()) << c.args;
    EXPECT_EQ(result.error(), prefix + c.message) << c.args;
  }
}

// A bytes payload is refused outright, with a text naming the command and the key.
TEST(CustomScriptsArg, BytesPayloadIsRejected) {
  const auto result = extract_custom_scripts_arg(InvokeBody{RawBody{'{', '}'}});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), prefix +
                                "command get_system_info expected a value for key customScripts but the IPC "
                                "call used a bytes payload");
}

// No list comes back when the key is absent or null, when the body is not an object, or when the
// key differs in case.
TEST(CustomScriptsArg, NoListWhenAbsentOrNull) {
  for (const char* args : {R"({})", R"({"customScripts":null})", R"({"blacklistedApps":[1]})", R"([1,2])",
                           "null", R"({"customscripts":5})"}) {
    const auto result = extract(args);
    ASSERT_TRUE(result.ok()) << args << ": " << result.error();
    EXPECT_FALSE(result->has_value()) << args;
  }
}

// An empty array is a present, empty list, unlike an absent key.
TEST(CustomScriptsArg, EmptyListIsAList) {
  const auto result = extract(R"({"customScripts":[]})");
  ASSERT_TRUE(result.ok());
  ASSERT_TRUE(result->has_value());
  EXPECT_TRUE((*result)->empty());
}

// The object form ignores unknown keys and their values and reads null as absent. The array form
// takes title, description, windows, macos and linux in that order, again with null as absent.
TEST(CustomScriptsArg, BothFormsInArrayOrder) {
  const auto result = extract(R"({"customScripts":[
      {"windows":null,"title":"Object","description":"first","extra":[[1],{"a":2}],"linux":"l.sh"},
      ["Array","second",null,"m.sh","l.bash"],
      {"title":"Dup","description":"x","title":"Last"}]})");
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_TRUE(result->has_value());
  const std::vector<CustomScript>& scripts = **result;
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0].title, "Object");
  EXPECT_EQ(scripts[0].description, "first");
  EXPECT_FALSE(scripts[0].windows.has_value());
  EXPECT_FALSE(scripts[0].macos.has_value());
  EXPECT_EQ(scripts[0].linux, "l.sh");
  EXPECT_EQ(scripts[1].title, "Array");
  EXPECT_EQ(scripts[1].description, "second");
  EXPECT_FALSE(scripts[1].windows.has_value());
  EXPECT_EQ(scripts[1].macos, "m.sh");
  EXPECT_EQ(scripts[1].linux, "l.bash");
  EXPECT_EQ(scripts[2].title, "Last");  // a key repeated in the text keeps its last value
}

// The visitor refuses a field met a second time, even when the first value was null. Parsed
// objects hold each key once, so only direct visits reach this.
TEST(CustomScriptReader, FieldMetTwiceIsDuplicate) {
  for (const char* field : {"title", "description", "windows", "macos", "linux"}) {
    CustomScriptVisitor visitor;
    ASSERT_TRUE(visitor.visit_member(field, json("a")).ok());
    const Status second = visitor.visit_member(field, json(nullptr));
    ASSERT_FALSE(second.ok()) << field;
    EXPECT_EQ(second.error(), std::string("duplicate field `") + field + "`");
  }
  CustomScriptVisitor optional_null_twice;
  ASSERT_TRUE(optional_null_twice.visit_member("windows", json(nullptr)).ok());
  EXPECT_EQ(optional_null_twice.visit_member("windows", json(nullptr)).error(), "duplicate field `windows`");
}

TEST(CustomScriptReader, FieldMatchIsExact) {
  EXPECT_EQ(match_custom_script_field("title"), CustomScriptField::title);
  EXPECT_EQ(match_custom_script_field("linux"), CustomScriptField::linux);
  // Matching is exact and case-sensitive, with no trimming. Anything else, empty text included,
  // maps to ignore rather than being refused.
  for (const char* key : {"Title", "TITLE", "title ", "", "window", "windowsx"}) {
    EXPECT_EQ(match_custom_script_field(key), CustomScriptField::ignore) << key;
  }
  std::string message = "expected ";
  // describe_custom_script appends to the message it is given.
  describe_custom_script(message);
  EXPECT_EQ(message, "expected struct CustomScript");
}

TEST(UnexpectedValue, StringQuoting) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\n\r\t", R"("\n\r\t")"},
      {std::string("\0", 1), R"("\0")"},
      {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
      {"\xc2\x85", R"("\u{85}")"},  // C1 control
      {"a\xe2\x80\x8b"
       "b",
       R"("a\u{200b}b")"},  // zero-width space
      {"\xe2\x80\xa8\xef\xbb\xbf", R"("\u{2028}\u{feff}")"},
      {"/\xc3\xa9\xf0\x9f\x98\x80 ", "\"/\xc3\xa9\xf0\x9f\x98\x80 \""},
      {"\xff", R"("\xff")"},  // no text form: shown by its value
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoted_text(c.text), c.quoted);
  }
  // A string value is named "string" followed by its quoted form.
  EXPECT_EQ(describe_unexpected(json("x\ty")), R"(string "x\ty")");
}

// Values in the 64-bit integer range stay integers. 18446744073709551616 is one past the unsigned
// maximum, so it parses as a double and prints in shortest exponent form. Floating values always
// show a fraction or an exponent, so 1e2 prints as 100.0, and -0.0 keeps its sign.
TEST(UnexpectedValue, NumberNames) {
  EXPECT_EQ(describe_unexpected(json::parse("0")), "integer `0`");
  EXPECT_EQ(describe_unexpected(json::parse("-9223372036854775808")), "integer `-9223372036854775808`");
  EXPECT_EQ(describe_unexpected(json::parse("18446744073709551616")),
            "floating point `1.8446744073709552e19`");
  EXPECT_EQ(describe_unexpected(json::parse("1e2")), "floating point `100.0`");
  EXPECT_EQ(describe_unexpected(json::parse("-0.0")), "floating point `-0.0`");
  EXPECT_EQ(describe_unexpected(json::parse("0.1")), "floating point `0.1`");
  // Not reachable from parsed text (nlohmann refuses 1e400), only from values built in code.
  EXPECT_EQ(describe_unexpected(json(std::numeric_limits<double>::infinity())), "floating point `inf`");
  // NaN is spelled "NaN", while infinity above is lowercase "inf".
  EXPECT_EQ(describe_unexpected(json(std::numeric_limits<double>::quiet_NaN())), "floating point `NaN`");
}

}  // namespace
}  // namespace qc
