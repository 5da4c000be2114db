#include "model/unexpected_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "model/shortest_decimal.h"

namespace qc {
namespace {

// Controls and the invisible format and separator characters a reader could not see in a message.
bool is_non_printing(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0xad || c == 0x61c || c == 0x180e ||
         (c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x2064) ||
         (c >= 0x2066 && c <= 0x206f) || c == 0xfeff || (c >= 0xfff9 && c <= 0xfffb);
}

// Decodes one UTF-8 sequence at the front of text; a malformed one reads as U+FFFD of one byte.
char32_t next_code_point(std::string_view text, std::size_t& length) {
  constexpr char32_t replacement = 0xfffd;
  const auto lead = static_cast<unsigned char>(text[0]);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t extra = 0;
  char32_t c = 0;
  char32_t min = 0;
  if ((lead & 0xe0) == 0xc0) {
    extra = 1, c = lead & 0x1f, min = 0x80;
  } else if ((lead & 0xf0) == 0xe0) {
    extra = 2, c = lead & 0x0f, min = 0x800;
  } else if ((lead & 0xf8) == 0xf0) {
    extra = 3, c = lead & 0x07, min = 0x10000;
  } else {
    return replacement;
  }
  if (text.size() <= extra) return replacement;
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xc0) != 0x80) return replacement;
    c = (c << 6) | (byte & 0x3f);
  }
  if (c < min || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return replacement;
  length = extra + 1;
  return c;
}

template <class Number>
std::string decimal(Number value) {
  char buffer[24];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

std::string describe_float(double value) {
  std::string text = "floating point `";
  if (std::isnan(value)) {
    text += "NaN";
  } else if (std::isinf(value)) {
    text += value < 0 ? "-inf" : "inf";
  } else {
    append_shortest_decimal(text, value);
  }
  text.push_back('`');
  return text;
}

}  // namespace

std::string quote_for_message(std::string_view text) {
  static constexpr char hex_digits[] = "0123456789abcdef";
  std::string out = "\"";
  while (!text.empty()) {
    std::size_t length = 0;
    const char32_t c = next_code_point(text, length);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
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
          out += "\\u{";
          bool leading = true;
          for (int shift = 20; shift >= 0; shift -= 4) {
            const auto nibble = (c >> shift) & 0xf;
            if (leading && nibble == 0 && shift > 0) continue;
            leading = false;
            out.push_back(hex_digits[nibble]);
          }
          out.push_back('}');
        } else if (c == 0xfffd && length == 1) {
          out += "\xef\xbf\xbd";
        } else {
          out.append(text.substr(0, length));
        }
    }
    text.remove_prefix(length);
  }
  out.push_back('"');
  return out;
}

std::string describe_unexpected(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      return "integer `" + decimal(value.get<std::int64_t>()) + "`";
    case Type::number_unsigned:
      return "integer `" + decimal(value.get<std::uint64_t>()) + "`";
    case Type::number_float:
      return describe_float(value.get<double>());
    case Type::string:
      return "string " + quote_for_message(value.get_ref<const std::string&>());
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
    case Type::null:
    case Type::discarded:
      break;
  }
  return "null";
}

}  // namespace qc
