#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "scoped_platform.h"

namespace sepfmt::platform {
namespace {

using testing::ScopedCodePage;

int sign(int value) {
  return (value > 0) - (value < 0);
}

TEST(StringServices, CopyAppendAndLength) {
  char buffer[16] = "stale";
  EXPECT_EQ(lstrcpy(buffer, "abc"), buffer);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(lstrcat(buffer, "de"), buffer);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(lstrlen(buffer), 5);
  EXPECT_EQ(lstrlen(""), 0);
}

struct BoundedCopyCase {
  const char *source;
  int size;
  const char *expected;
};

TEST(StringServices, BoundedCopyWritesAtMostSizeMinusOneBytesAndNul) {
  const BoundedCopyCase cases[] = {
      {"abcdef", 4, "abc"},
      {"abc", 4, "abc"},
      {"abc", 1, ""},
      {"\x82\xA0x", 2, "\x82"},  // byte-wise: a double-byte character may be cut
  };
  for (const auto &c : cases) {
    char buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), 'X');
    EXPECT_EQ(lstrcpyn(buffer, c.source, c.size), buffer);
    EXPECT_STREQ(buffer, c.expected) << c.source << " size " << c.size;
    EXPECT_EQ(buffer[std::string(c.expected).size() + 1], 'X') << "wrote past the NUL";
  }
  char untouched[4] = "old";
  EXPECT_EQ(lstrcpyn(untouched, "new", 0), untouched);
  EXPECT_STREQ(untouched, "old");
}

struct CompareCase {
  std::uint16_t codePage;
  const char *a;
  const char *b;
  int exactSign;
  int noCaseSign;
};

TEST(StringServices, CompareWithAndWithoutCase) {
  const CompareCase cases[] = {
      {CodePageWestern, "abc", "abc", 0, 0},
      {CodePageWestern, "abc", "abd", -1, -1},
      {CodePageWestern, "ab", "abc", -1, -1},
      {CodePageWestern, "abc", "ab", 1, 1},
      {CodePageWestern, "ABC", "abc", -1, 0},
      {CodePageWestern, "\xC9t\xC9", "\xE9t\xE9", -1, 0},  // E acute in both cases
      {CodePageWestern, "\xE9", "a", 1, 1},                // bytes compare unsigned
      {CodePageWestern, "\xD7", "\xF7", -1, -1},           // multiplication sign has no case
      // Under Shift-JIS a trail byte is compared as it stands, never lowered.
      {CodePageJapanese, "\x82\x41", "\x82\x61", -1, -1},
      {CodePageJapanese, "A\x82\x41", "a\x82\x41", -1, 0},
      {CodePageJapanese, "\xC9", "\xE9", -1, -1},  // half-width katakana: no case
  };
  for (const auto &c : cases) {
    ScopedCodePage codePage(c.codePage);
    EXPECT_EQ(sign(lstrcmp(c.a, c.b)), c.exactSign) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(lstrcmpi(c.a, c.b)), c.noCaseSign) << c.a << " vs " << c.b;
  }
}

TEST(StringServices, VersionIsWindows310UnlessATestSelectsAnother) {
  EXPECT_EQ(GetVersion() & 0xFFFF, 0x0A03u);  // major 3 in the low byte, minor 10 in the high
  {
    testing::ScopedVersion version(3, 0);
    EXPECT_EQ(GetVersion() & 0xFFFF, 0x0003u);
  }
  EXPECT_EQ(GetVersion() & 0xFFFF, 0x0A03u);
}

}  // namespace
}  // namespace sepfmt::platform
