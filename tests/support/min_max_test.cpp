#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "row_name.h"
#include "support/strings.h"

namespace sepfmt::support {
namespace {

TEST(MinMax, IntegersOfEveryWidthKeepTheirSignedness) {
  EXPECT_EQ(maxInt8(-128, 127), 127);
  EXPECT_EQ(minInt8(-128, 127), -128);
  EXPECT_EQ(maxUInt8(200, 100), 200);
  EXPECT_EQ(minUInt8(200, 100), 100);
  EXPECT_EQ(maxInt16(-1, -32768), -1);
  EXPECT_EQ(minInt16(-1, -32768), -32768);
  EXPECT_EQ(maxUInt16(65535, 1), 65535);
  EXPECT_EQ(minUInt16(65535, 1), 1);
  EXPECT_EQ(maxInt32(INT32_MIN, -1), -1);
  EXPECT_EQ(minInt32(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(maxUInt32(0xFFFFFFFFu, 0), 0xFFFFFFFFu);
  EXPECT_EQ(minUInt32(0xFFFFFFFFu, 0), 0u);
}

// Which argument comes back shows with values that compare equal but differ
// (zeros of both signs) and with NaN.
const double nan = std::numeric_limits<double>::quiet_NaN();

struct MinMaxRealCase {
  const char *name;
  double a;
  double b;
  bool maxIsFirst;
  bool minIsFirst;
  friend void PrintTo(const MinMaxRealCase &c, std::ostream *os) { *os << c.name; }
};

const MinMaxRealCase minMaxRealCases[] = {
    {"greater_first", 2.0, 1.0, true, false},
    {"greater_second", 1.0, 2.0, false, true},
    {"zero_then_negative_zero", 0.0, -0.0, false, false},
    {"negative_zero_then_zero", -0.0, 0.0, false, false},
    {"nan_first", nan, 1.0, false, true},
    {"nan_second", 1.0, nan, false, true},
};

class Reals : public ::testing::TestWithParam<MinMaxRealCase> {};

TEST_P(Reals, ReturnTheArgumentTheRuleNames) {
  const MinMaxRealCase &c = GetParam();
  const double max = maxReal(c.a, c.b);
  const double min = minReal(c.a, c.b);
  const double expectedMax = c.maxIsFirst ? c.a : c.b;
  const double expectedMin = c.minIsFirst ? c.a : c.b;
  EXPECT_EQ(std::isnan(max), std::isnan(expectedMax));
  EXPECT_EQ(std::signbit(max), std::signbit(expectedMax));
  if (!std::isnan(expectedMax)) {
    EXPECT_EQ(max, expectedMax);
  }
  EXPECT_EQ(std::isnan(min), std::isnan(expectedMin));
  EXPECT_EQ(std::signbit(min), std::signbit(expectedMin));
  if (!std::isnan(expectedMin)) {
    EXPECT_EQ(min, expectedMin);
  }
}

INSTANTIATE_TEST_SUITE_P(MinMax, Reals, ::testing::ValuesIn(minMaxRealCases), RowName());

}  // namespace
}  // namespace sepfmt::support
