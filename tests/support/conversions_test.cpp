/*
 * Checks the conversions between numbers and text in both directions. Tables of rows feed the
 * parameterized tests, where adopt turns each newly made text into a value that can be compared.
 * Two separate tests cover a real too long for its work buffer and a heap that refuses requests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "heap_text.h"
#include "platform/heap.h"
#include "row_name.h"
#include "support/strings.h"

namespace sepfmt::support {
namespace {

struct IntegerCase {
  const char *name;
  std::int16_t value;
  // A positive width pads on the left, a negative one on the right, and 0 not at all. Width 20 for
  // 7 gives six blanks and the digit, which with the NUL fill 8 bytes.
  std::int16_t width;
  const char *expected;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its
  // raw bytes.
  friend void PrintTo(const IntegerCase &c, std::ostream *os) { *os << c.name; }
};

const IntegerCase integerCases[] = {
    {"no_width", 5, 0, "5"},
    {"right_aligned", 42, 5, "   42"},
    {"left_aligned", 42, -5, "42   "},
    {"least_value", -32768, 0, "-32768"},
    {"least_value_in_width", -32768, 7, " -32768"},
    {"wider_than_its_field", 123, 2, "123"},
    // Wider fields stay inside the 8 bytes.
    {"right_field_past_the_room", 7, 20, "      7"},
    {"left_field_past_the_room", 7, -300, "7      "},
};

class IntegerToText : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerToText, WithFieldWidth) {
  const IntegerCase &c = GetParam();
  EXPECT_EQ(adopt(intToText(c.value, c.width)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Conversions, IntegerToText, ::testing::ValuesIn(integerCases), RowName());

struct RealCase {
  const char *name;
  double value;
  std::int16_t decimals;
  const char *expected;
  friend void PrintTo(const RealCase &c, std::ostream *os) { *os << c.name; }
};

const RealCase realCases[] = {
    {"rounded_to_two", 3.14159, 2, "3.14"},
    {"zeros_added", 1.0, 3, "1.000"},
    {"negative", -12.345, 1, "-12.3"},
    {"no_decimals", 7.0, 0, "7"},
};

class RealToText : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealToText, IsAnExactCopyOfTheFixedForm) {
  const RealCase &c = GetParam();
  EXPECT_EQ(adopt(realToText(c.value, c.decimals)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Conversions, RealToText, ::testing::ValuesIn(realCases), RowName());

TEST(Conversions, RealToTextBeyondTheWorkBufferIsCutNeverOverrun) {
  // In full, 1e300 with two decimals takes 301 digits, a point and 2 more digits, 304 characters;
  // 103 remain.
  EXPECT_EQ(adopt(realToText(1e300, 2)).size(), 103u);
}

TEST(Conversions, NewTextsAreNullWhenTheHeapSaysNo) {
  const std::uint32_t live = platform::heapLiveBlocks();
  // Set once, the failure has to last for both conversions below.
  platform::heapFailAt(1, true);
  EXPECT_EQ(intToText(1, 0), nullptr);
  EXPECT_EQ(realToText(1.5, 1), nullptr);
  // Ends the forced failure, which would otherwise reach later tests in the process.
  platform::heapFailAt(0);
  EXPECT_EQ(platform::heapLiveBlocks(), live);
}

struct NumberCase {
  const char *name;
  const char *text;
  // Parsing stops at the first character that does not fit: "2.5e1x" gives 2 here but 25.0 as a
  // real.
  std::int32_t integer;
  double real;
  friend void PrintTo(const NumberCase &c, std::ostream *os) { *os << c.name; }
};

const NumberCase numberCases[] = {
    {"blanks_sign_and_trailing_letters", "  -123abc", -123, -123.0},
    {"plus_sign", "+7", 7, 7.0},
    {"tab_and_a_second_number", "\t42 1", 42, 42.0},
    {"no_digits", "abc", 0, 0.0},
    {"empty", "", 0, 0.0},
    {"blank_after_the_sign", "- 5", 0, 0.0},
    {"exponent_for_the_real_only", "2.5e1x", 2, 25.0},
    {"least_long", "-2147483648", INT32_MIN, -2147483648.0},
};

class TextToNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TextToNumber, AsLongAndAsReal) {
  const NumberCase &c = GetParam();
  EXPECT_EQ(textToLong(c.text), c.integer);
  EXPECT_DOUBLE_EQ(textToReal(c.text), c.real);
}

INSTANTIATE_TEST_SUITE_P(Conversions, TextToNumber, ::testing::ValuesIn(numberCases), RowName());

}  // namespace
}  // namespace sepfmt::support
