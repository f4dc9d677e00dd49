/*
 * Checks wsprintf, whose %d takes only 16 bits of its argument and whose output stops at a fixed
 * length. Two tables cover numbers and texts with widths and alignment, and a last test drives
 * both kinds past the limit. wsprintf is given no buffer size, so each test must supply a buffer
 * large enough for its output.
 */
#include "platform/formatted_output.h"

#include <gtest/gtest.h>

#include <string>

#include "row_name.h"

namespace sepfmt::platform {
namespace {

struct NumberCase {
  const char *name;
  const char *format;
  int value;
  const char *expected;
  friend void PrintTo(const NumberCase &c, std::ostream *os) { *os << c.name; }
};

// 40000 lies above 32767 and reads as 40000 - 65536 = -25536. Padding with zeros counts the sign
// in the width, so -42 at width 5 becomes -0042. In the last row %% gives a percent sign, %d gives
// -5 and the final d is plain text, which together make %-5d.
const NumberCase numberCases[] = {
    {"plain", "%d", 42, "42"},
    {"least_value", "%d", -32768, "-32768"},
    // Only the low 16 bits count.
    {"past_16_bits_wraps", "%d", 40000, "-25536"},
    {"low_16_bits_zero", "%d", 65536, "0"},
    {"right_aligned", "%5d", 42, "   42"},
    {"left_aligned", "%-5d|", 42, "42   |"},
    // A width never cuts.
    {"wider_than_its_width", "%2d", 12345, "12345"},
    {"zero_padded_negative", "%05d", -42, "-0042"},
    {"text_and_percent_around", "x%dy%%", 7, "x7y%"},
    // How a format is made for a given width.
    {"format_for_a_width", "%%%dd", -5, "%-5d"},
};

class Decimals : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Decimals, AreSixteenBit) {
  const NumberCase &c = GetParam();
  char buffer[32];
  const int written = wsprintf(buffer, c.format, c.value);
  EXPECT_STREQ(buffer, c.expected);
  // The returned count leaves out the terminating NUL.
  EXPECT_EQ(written, static_cast<int>(std::string(c.expected).size()));
}

INSTANTIATE_TEST_SUITE_P(FormattedOutput, Decimals, ::testing::ValuesIn(numberCases), RowName());

struct TextCase {
  const char *name;
  const char *format;
  const char *value;
  const char *expected;
  friend void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }
};

const TextCase textCases[] = {
    {"plain", "[%s]", "abc", "[abc]"},
    {"right_aligned", "[%5s]", "abc", "[  abc]"},
    {"left_aligned", "[%-5s]", "abc", "[abc  ]"},
    {"empty", "[%s]", "", "[]"},
};

class Texts : public ::testing::TestWithParam<TextCase> {};

TEST_P(Texts, AreWrittenAsTheFormatSays) {
  const TextCase &c = GetParam();
  char buffer[32];
  wsprintf(buffer, c.format, c.value);
  EXPECT_STREQ(buffer, c.expected);
}

INSTANTIATE_TEST_SUITE_P(FormattedOutput, Texts, ::testing::ValuesIn(textCases), RowName());

TEST(FormattedOutput, NeverWritesMoreThanTheLimit) {
  const std::string longText(3000, 'x');
  // The Z filling shows where writing stopped: 1023 characters and the NUL take indexes 0 to 1023,
  // so index 1024 must still hold its Z.
  std::string buffer(4096, 'Z');
  EXPECT_EQ(wsprintf(buffer.data(), "%s", longText.c_str()), 1023);
  EXPECT_EQ(buffer[1023], '\0');
  EXPECT_EQ(buffer[1024], 'Z');

  // Padding made by a width counts towards the limit just as copied text does.
  EXPECT_EQ(wsprintf(buffer.data(), "%30000d", 1), 1023);
  EXPECT_EQ(buffer[1024], 'Z');
}

}  // namespace
}  // namespace sepfmt::platform
