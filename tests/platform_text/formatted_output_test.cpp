#include "platform/formatted_output.h"

#include <gtest/gtest.h>

#include <string>

namespace sepfmt::platform {
namespace {

struct NumberCase {
  const char *format;
  int value;
  const char *expected;
};

TEST(FormattedOutput, DecimalsAreSixteenBit) {
  const NumberCase cases[] = {
      {"%d", 42, "42"},        {"%d", -32768, "-32768"},
      {"%d", 40000, "-25536"},  // only the low 16 bits count
      {"%d", 65536, "0"},      {"%5d", 42, "   42"},
      {"%-5d|", 42, "42   |"}, {"%2d", 12345, "12345"},  // a width never cuts
      {"%05d", -42, "-0042"},  {"x%dy%%", 7, "x7y%"},
      {"%%%dd", -5, "%-5d"},  // how a format is made for a given width
  };
  for (const auto &c : cases) {
    char buffer[32];
    const int written = wsprintf(buffer, c.format, c.value);
    EXPECT_STREQ(buffer, c.expected) << c.format << " " << c.value;
    EXPECT_EQ(written, static_cast<int>(std::string(c.expected).size()));
  }
}

struct TextCase {
  const char *format;
  const char *value;
  const char *expected;
};

TEST(FormattedOutput, Texts) {
  const TextCase cases[] = {
      {"[%s]", "abc", "[abc]"},
      {"[%5s]", "abc", "[  abc]"},
      {"[%-5s]", "abc", "[abc  ]"},
      {"[%s]", "", "[]"},
  };
  for (const auto &c : cases) {
    char buffer[32];
    wsprintf(buffer, c.format, c.value);
    EXPECT_STREQ(buffer, c.expected) << c.format;
  }
}

TEST(FormattedOutput, NeverWritesMoreThanTheLimit) {
  const std::string longText(3000, 'x');
  std::string buffer(4096, 'Z');
  EXPECT_EQ(wsprintf(buffer.data(), "%s", longText.c_str()), 1023);
  EXPECT_EQ(buffer[1023], '\0');
  EXPECT_EQ(buffer[1024], 'Z');

  EXPECT_EQ(wsprintf(buffer.data(), "%30000d", 1), 1023);
  EXPECT_EQ(buffer[1024], 'Z');
}

}  // namespace
}  // namespace sepfmt::platform
