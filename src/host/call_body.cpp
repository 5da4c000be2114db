#include "host/call_body.h"

#include <algorithm>

namespace qc {
namespace {

constexpr std::string_view kJsonMediaType = "application/json";

std::string_view without_blanks(std::string_view text) {
  auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The code unit of a "\uXXXX" escape that starts at `at`, or -1.
long escaped_code_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    char c = ascii_lower(text[i]);
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool is_high_surrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::string too_deep_text() {
  return "invalid args: the call's JSON is nested more than " + std::to_string(kMaxCallJsonDepth) +
         " levels deep";
}

}  // namespace

bool is_json_media_type(std::string_view content_type) {
  std::string_view essence = without_blanks(content_type.substr(0, content_type.find(';')));
  return std::equal(essence.begin(), essence.end(), kJsonMediaType.begin(), kJsonMediaType.end(),
                    [](char a, char b) { return ascii_lower(a) == b; });
}

std::size_t json_nesting_depth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// Outside strings a backslash is not JSON at all, so every escape is taken in turn wherever it is;
// that keeps "\\ud800" (an escaped backslash, then letters) as it is.
std::string replace_lone_surrogate_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i++]);
      continue;
    }
    long unit = escaped_code_unit(text, i);
    if (unit < 0xD800 || unit > 0xDFFF) {
      std::size_t length = unit < 0 ? 2 : 6;
      out.append(text.substr(i, length));
      i += length;
    } else if (is_high_surrogate(unit) && is_low_surrogate(escaped_code_unit(text, i + 6))) {
      out.append(text.substr(i, 12));
      i += 12;
    } else {
      out.append("\\ufffd");
      i += 6;
    }
  }
  return out;
}

Result<InvokeBody> read_call_body(std::string_view content_type, RawBody bytes) {
  if (!is_json_media_type(content_type)) return InvokeBody{std::move(bytes)};
  if (bytes.empty()) return InvokeBody{nlohmann::json::object()};
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (json_nesting_depth(text) > kMaxCallJsonDepth) return Error{too_deep_text()};
  // The JSON reader takes a NUL for the end of its input and would ignore what follows; JSON text has
  // no raw NUL, so such a body is not JSON.
  if (text.find('\0') != std::string_view::npos) return InvokeBody{std::move(bytes)};
  auto json = nlohmann::json::parse(replace_lone_surrogate_escapes(text), nullptr, false);
  if (json.is_discarded()) return InvokeBody{std::move(bytes)};
  return InvokeBody{std::move(json)};
}

}  // namespace qc
