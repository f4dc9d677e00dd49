#include <gtest/gtest.h>

#include <string>

#include "support/strings.h"

namespace sepfmt::support {
namespace {

TEST(Scanning, LineBreakLength) {
  struct Case {
    const char *text;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"\r\n", 2}, {"\n\r", 2}, {"\x8D\n", 2}, {"\r\r", 1},     {"\n\n", 1},    {"\rx", 1},
      {"\r", 1},   {"x", 0},    {"\x8Dx", 0},  {"\r\x8D\n", 2}, {"\r\x8Dx", 1}, {"", 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(lineBreakLength(c.text), c.expected) << "case " << (&c - cases);
  }
}

TEST(Scanning, WordAndBlankLengths) {
  struct Case {
    const char *text;
    std::uint16_t word;
    std::uint16_t blanks;
  };
  const Case cases[] = {
      {"word rest", 4, 0},  {"word\trest", 4, 0}, {"ab\r\n", 2, 0}, {"ab\ncd", 2, 0},
      {"ab\x8D\ncd", 2, 0}, {"ab\x8Dz cd", 4, 0},  // a 0x8D without a line feed is a letter
      {"", 0, 0},           {" \t x", 0, 3},      {"\t\t", 0, 2},   {"\x82 x", 1, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(wordLength(c.text), c.word) << "case " << (&c - cases);
    EXPECT_EQ(blankLength(c.text), c.blanks) << "case " << (&c - cases);
  }
}

TEST(Scanning, TrimTrailingBlanksRemovesOnlySpaces) {
  struct Case {
    const char *text;
    const char *expected;
  };
  const Case cases[] = {{"ab  ", "ab"}, {"ab\t ", "ab\t"}, {"   ", ""}, {"", ""}, {" a", " a"}};
  for (const auto &c : cases) {
    std::string text = c.text;
    EXPECT_EQ(trimTrailingBlanks(text.data()), std::string(c.expected).size());
    EXPECT_STREQ(text.c_str(), c.expected);
  }
}

TEST(Scanning, PrintableBytes) {
  struct Case {
    std::uint8_t byte;
    std::uint16_t printable;
  };
  const Case cases[] = {{0x00, 0}, {0x1F, 0}, {0x20, 1}, {0x7E, 1},
                        {0x7F, 0}, {0x80, 1}, {0xA0, 1}, {0xFF, 1}};
  for (const auto &c : cases) EXPECT_EQ(isPrintableChar(c.byte), c.printable) << int(c.byte);
}

}  // namespace
}  // namespace sepfmt::support
