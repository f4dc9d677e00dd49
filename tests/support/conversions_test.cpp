#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/heap.h"
#include "support/strings.h"

namespace sepfmt::support {
namespace {

// Takes a new text from the module heap and releases it.
std::string adopt(char *text) {
  if (text == nullptr) return "<null>";
  std::string value = text;
  platform::heapFree(text);
  return value;
}

TEST(Conversions, IntegerToTextWithFieldWidth) {
  struct Case {
    std::int16_t value;
    std::int16_t width;
    const char *expected;
  };
  const Case cases[] = {
      {5, 0, "5"},           {42, 5, "   42"},       {42, -5, "42   "},
      {-32768, 0, "-32768"}, {-32768, 7, " -32768"}, {123, 2, "123"},
      {7, 20, "      7"},    {7, -300, "7      "},  // wider fields stay inside the 8 bytes
  };
  for (const auto &c : cases) {
    EXPECT_EQ(adopt(intToText(c.value, c.width)), c.expected) << c.value << " width " << c.width;
  }
}

TEST(Conversions, RealToTextIsAnExactCopyOfTheFixedForm) {
  struct Case {
    double value;
    std::int16_t decimals;
    const char *expected;
  };
  const Case cases[] = {
      {3.14159, 2, "3.14"}, {1.0, 3, "1.000"}, {-12.345, 1, "-12.3"}, {7.0, 0, "7"}};
  for (const auto &c : cases) {
    EXPECT_EQ(adopt(realToText(c.value, c.decimals)), c.expected) << c.value;
  }
  // A text beyond the work buffer is cut, never overrun.
  EXPECT_EQ(adopt(realToText(1e300, 2)).size(), 103u);
}

TEST(Conversions, NewTextsAreNullWhenTheHeapSaysNo) {
  const std::uint32_t live = platform::heapLiveBlocks();
  platform::heapFailAt(1, true);
  EXPECT_EQ(intToText(1, 0), nullptr);
  EXPECT_EQ(realToText(1.5, 1), nullptr);
  platform::heapFailAt(0);
  EXPECT_EQ(platform::heapLiveBlocks(), live);
}

TEST(Conversions, TextToNumber) {
  struct Case {
    const char *text;
    std::int32_t integer;
    double real;
  };
  const Case cases[] = {
      {"  -123abc", -123, -123.0},
      {"+7", 7, 7.0},
      {"\t42 1", 42, 42.0},
      {"abc", 0, 0.0},
      {"", 0, 0.0},
      {"- 5", 0, 0.0},
      {"2.5e1x", 2, 25.0},
      {"-2147483648", INT32_MIN, -2147483648.0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(textToLong(c.text), c.integer) << c.text;
    EXPECT_DOUBLE_EQ(textToReal(c.text), c.real) << c.text;
  }
}

}  // namespace
}  // namespace sepfmt::support
