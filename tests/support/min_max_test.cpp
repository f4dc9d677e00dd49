#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
TEST(MinMax, RealsReturnTheArgumentTheRuleNames) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double a;
    double b;
    bool maxIsFirst;
    bool minIsFirst;
  };
  const Case cases[] = {
      {2.0, 1.0, true, false},   {1.0, 2.0, false, true}, {0.0, -0.0, false, false},
      {-0.0, 0.0, false, false}, {nan, 1.0, false, true}, {1.0, nan, false, true},
  };
  for (const auto &c : cases) {
    const double max = maxReal(c.a, c.b);
    const double min = minReal(c.a, c.b);
    const double expectedMax = c.maxIsFirst ? c.a : c.b;
    const double expectedMin = c.minIsFirst ? c.a : c.b;
    EXPECT_EQ(std::isnan(max), std::isnan(expectedMax)) << c.a << " " << c.b;
    EXPECT_EQ(std::signbit(max), std::signbit(expectedMax)) << c.a << " " << c.b;
    if (!std::isnan(expectedMax)) {
      EXPECT_EQ(max, expectedMax);
    }
    EXPECT_EQ(std::isnan(min), std::isnan(expectedMin)) << c.a << " " << c.b;
    EXPECT_EQ(std::signbit(min), std::signbit(expectedMin)) << c.a << " " << c.b;
    if (!std::isnan(expectedMin)) {
      EXPECT_EQ(min, expectedMin);
    }
  }
}

}  // namespace
}  // namespace sepfmt::support
