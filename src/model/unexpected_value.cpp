/*
 * Names a JSON value for "invalid type" messages according to its nlohmann type. Booleans,
 * integers and floats show their value in backticks, and strings are quoted by quoted_text.
 * Arrays, objects and binary values are named by kind only. Null and discarded values both fall
 * through to "null".
 */
#include "model/unexpected_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/quoted_text.h"
#include "model/shortest_decimal.h"

namespace qc {
namespace {

template <class Number>
std::string decimal(Number value) {
  // Twenty-four bytes hold any 64-bit signed or unsigned decimal, minus sign included.
  char buffer[24];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

std::string describe_float(double value) {
  std::string text = "floating point `";
  // NaN and the infinities are named here, because append_shortest_decimal handles finite values
  // only.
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

std::string describe_unexpected(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      // Signed and unsigned integers are read as the type nlohmann stored, so a large unsigned
      // value prints without wrapping negative.
      return "integer `" + decimal(value.get<std::int64_t>()) + "`";
    case Type::number_unsigned:
      return "integer `" + decimal(value.get<std::uint64_t>()) + "`";
    case Type::number_float:
      return describe_float(value.get<double>());
    case Type::string:
      return "string " + quoted_text(value.get_ref<const std::string&>());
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
