/*
 * Formats a float or double in two steps. std::to_chars first picks the shortest scientific digits
 * that read back as the same value of that type. place_digits then moves the decimal point: whole
 * numbers get ".0", and values with p from -5 to 13 are written without an exponent. Everything
 * else stays scientific, with an unpadded exponent and no plus sign.
 */
#include "model/shortest_decimal.h"

#include <charconv>
#include <string_view>

namespace qc {
namespace {

// Range of p (value = 0.digits * 10^p) that is written without an exponent.
constexpr int max_plain_exponent = 13;
constexpr int min_plain_exponent = -5;

// scientific is "[-]d[.ddd]e±XX": the shortest digits that read back as the same value.
void place_digits(std::string& out, std::string_view scientific) {
  if (scientific.front() == '-') {
    out.push_back('-');
    scientific.remove_prefix(1);
  }
  const auto e = scientific.find('e');
  std::string digits;
  for (const char c : scientific.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exponent_text = scientific.substr(e + 1);
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

  // Zero, including negative zero, comes out of to_chars as a single digit; a sign already written
  // gives "-0.0".
  if (digits == "0") {
    out += "0.0";
    return;
  }
  const int n = static_cast<int>(digits.size());
  const int p = exponent + 1;  // value = 0.digits * 10^p
  // 12.0 reads as "1.2e+01": digits "12", exponent 1, p 2. Since p >= n, the result is "12" + no
  // zeros + ".0". 1e13 has p 14, above the limit, so it drops to the scientific branch as "1e13".
  if (p >= n && p <= max_plain_exponent) {
    out += digits;
    out.append(static_cast<std::size_t>(p - n), '0');
    out += ".0";
  } else if (p >= 1 && p <= max_plain_exponent) {
    out.append(digits, 0, static_cast<std::size_t>(p));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(p));
  } else if (p >= min_plain_exponent && p <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-p), '0');
    out += digits;
  } else {
    out.push_back(digits.front());
    if (n > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    char buffer[8];
    // The exponent is p - 1, the power of the first digit, written without a plus sign or leading
    // zeros.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, p - 1);
    out.append(buffer, written.ptr);
  }
}

template <class Float>
void append_shortest(std::string& out, Float value) {
  // Enough for "-d.<16 digits>e-324" of a double.
  char buffer[32];
  // A float overload yields fewer digits than a double of the same value, because to_chars picks
  // the shortest text for the argument's own type.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  place_digits(out, std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)));
}

}  // namespace

void append_shortest_decimal(std::string& out, float value) { append_shortest(out, value); }

void append_shortest_decimal(std::string& out, double value) { append_shortest(out, value); }

}  // namespace qc
