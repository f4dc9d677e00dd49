#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

#include "scoped_platform.h"

namespace sepfmt::platform {
namespace {

using testing::ScopedCodePage;

TEST(CodePage, LeadBytesOnlyUnderShiftJis) {
  struct Case {
    std::uint8_t byte;
    bool japanese;
  };
  const Case cases[] = {{0x41, false}, {0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false},
                        {0xDF, false}, {0xE0, true},  {0xFC, true}, {0xFD, false}};
  for (const auto &c : cases) {
    {
      ScopedCodePage codePage(CodePageJapanese);
      EXPECT_EQ(IsDBCSLeadByte(c.byte), c.japanese) << int(c.byte);
    }
    ScopedCodePage codePage(CodePageWestern);
    EXPECT_FALSE(IsDBCSLeadByte(c.byte)) << int(c.byte);
  }
}

TEST(CodePage, UnknownCodePageFallsBackToWestern) {
  ScopedCodePage codePage(437);
  EXPECT_EQ(currentCodePage(), CodePageWestern);
}

TEST(CodePage, NextStepsOverWholeCharacters) {
  struct Case {
    std::uint16_t codePage;
    const char *text;
    long step;
  };
  const Case cases[] = {
      {CodePageWestern, "\x82\xA0", 1}, {CodePageJapanese, "\x82\xA0", 2},
      {CodePageJapanese, "a\x82", 1},   {CodePageJapanese, "", 0},  // stays at the NUL
      {CodePageJapanese, "\x82", 1},  // a lead byte cut off by the NUL does not step past it
  };
  for (const auto &c : cases) {
    ScopedCodePage codePage(c.codePage);
    EXPECT_EQ(AnsiNext(c.text) - c.text, c.step) << c.text;
  }
}

TEST(CodePage, LowerFollowsTheCodePage) {
  struct Case {
    std::uint16_t codePage;
    const char *text;
    const char *expected;
  };
  const Case cases[] = {
      {CodePageWestern, "AbZ@[", "abz@["},
      {CodePageWestern, "\xC0\xC9\xD6\xD7\xD8\xDE\xDF", "\xE0\xE9\xF6\xD7\xF8\xFE\xDF"},
      {CodePageWestern, "\x8A\x8C\x8E\x9F\x8D", "\x9A\x9C\x9E\xFF\x8D"},
      // Shift-JIS: only single-byte ASCII letters; the trail byte 0x41 stays.
      {CodePageJapanese, "A\x82\x41Z", "a\x82\x41z"},
      {CodePageJapanese, "\xC0\x8A", "\xC0\x8A"},
  };
  for (const auto &c : cases) {
    ScopedCodePage codePage(c.codePage);
    std::string text = c.text;
    EXPECT_EQ(AnsiLower(text.data()), text.data());
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

}  // namespace
}  // namespace sepfmt::platform
