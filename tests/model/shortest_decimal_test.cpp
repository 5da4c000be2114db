/*
 * Checks the shortest decimal text that append_shortest_decimal appends for floats and doubles.
 * Integral values keep a trailing ".0", and each value prints the fewest digits that identify it
 * at its own type. The float cases fix where plain notation gives way to exponent form: 1e12 and
 * 0.000001 stay plain, while 1e13 and 1e-7 take an exponent with no point in the mantissa.
 */
#include "model/shortest_decimal.h"

#include <limits>

#include <gtest/gtest.h>

namespace qc {
namespace {

// Separate float and double overloads keep each literal at its own type, so the float cases test
// float digits and not the digits of a widened double.
std::string shortest(float value) {
  std::string out;
  append_shortest_decimal(out, value);
  return out;
}

std::string shortest(double value) {
  std::string out;
  append_shortest_decimal(out, value);
  return out;
}

TEST(ShortestDecimal, FloatPlacement) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {100.0f, "100.0"},
      {12.0f, "12.0"},
      {12.5f, "12.5"},
      {10.0f / 3.0f, "3.3333333"},
      {1.0f / 3.0f, "0.33333334"},
      {0.5f, "0.5"},
      {0.001f, "0.001"},
      {0.000001f, "0.000001"},
      {1e-7f, "1e-7"},
      {1.5e-7f, "1.5e-7"},
      {1e13f, "1e13"},
      {1e12f, "1000000000000.0"},
      {0.1f, "0.1"},  // the float's own digits, not those of the value widened to double
      {-12.5f, "-12.5"},
      {1.25e15f, "1.25e15"},
      {std::numeric_limits<float>::max(), "3.4028235e38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortest(c.value), c.text) << c.text;
  }
}

TEST(ShortestDecimal, DoubleUsesItsOwnShortestDigits) {
  EXPECT_EQ(shortest(0.1), "0.1");
  EXPECT_EQ(shortest(1.0), "1.0");
  EXPECT_EQ(shortest(-2.5), "-2.5");
  // A double's shortest digits run to 16 places here, where the float case stops at 8
  // ("0.33333334").
  EXPECT_EQ(shortest(1.0 / 3.0), "0.3333333333333333");
  EXPECT_EQ(shortest(1e300), "1e300");
  EXPECT_EQ(shortest(2.5e-300), "2.5e-300");
}

}  // namespace
}  // namespace qc
