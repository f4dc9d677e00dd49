/*
 * Checks the string functions for copying, appending, measuring and comparing, and the version
 * number reported to callers. Bounded copies and comparisons run from tables, the latter under the
 * code page named in each row because ignoring case depends on it. Copying works on plain bytes
 * and needs no page. The version test changes a process-wide setting and relies on ScopedVersion
 * to reset it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "row_name.h"
#include "scoped_platform.h"

namespace sepfmt::platform {
namespace {

using testing::ScopedCodePage;

// Reduces a comparison result to -1, 0 or 1, so that the tests rely on its sign and not on its
// size.
int sign(int value) {
  return (value > 0) - (value < 0);
}

TEST(StringServices, CopyAppendAndLength) {
  // The old content shows that lstrcpy replaces the text, while lstrcat below extends it.
  char buffer[16] = "stale";
  EXPECT_EQ(lstrcpy(buffer, "abc"), buffer);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(lstrcat(buffer, "de"), buffer);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(lstrlen(buffer), 5);
  EXPECT_EQ(lstrlen(""), 0);
}

struct BoundedCopyCase {
  const char *name;
  const char *source;
  // Counts the NUL: size 4 leaves room for 3 bytes of text, size 1 for none.
  int size;
  const char *expected;
  friend void PrintTo(const BoundedCopyCase &c, std::ostream *os) { *os << c.name; }
};

const BoundedCopyCase boundedCopyCases[] = {
    {"cut_to_room", "abcdef", 4, "abc"},
    {"fits", "abc", 4, "abc"},
    {"room_for_the_nul_only", "abc", 1, ""},
    // Byte-wise: a double-byte character may be cut.
    {"double_byte_cut", "\x82\xA0x", 2, "\x82"},
};

class BoundedCopy : public ::testing::TestWithParam<BoundedCopyCase> {};

TEST_P(BoundedCopy, WritesAtMostSizeMinusOneBytesAndNul) {
  const BoundedCopyCase &c = GetParam();
  char buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), 'X');
  EXPECT_EQ(lstrcpyn(buffer, c.source, c.size), buffer);
  EXPECT_STREQ(buffer, c.expected);
  // For "abc" the NUL is at index 3, so index 4 must still hold the X filled in above; padding the
  // rest with zeros would fail here.
  EXPECT_EQ(buffer[std::string(c.expected).size() + 1], 'X') << "wrote past the NUL";
}

INSTANTIATE_TEST_SUITE_P(StringServices, BoundedCopy, ::testing::ValuesIn(boundedCopyCases),
                         RowName());

// With size 0 there is no room even for a NUL, so the old text must survive whole.
TEST(StringServices, BoundedCopyWithoutRoomWritesNothing) {
  char untouched[4] = "old";
  EXPECT_EQ(lstrcpyn(untouched, "new", 0), untouched);
  EXPECT_STREQ(untouched, "old");
}

struct CompareCase {
  const char *name;
  std::uint16_t codePage;
  const char *a;
  const char *b;
  // -1 when a sorts before b, 1 when after, 0 when equal; noCaseSign is the same for the
  // comparison that ignores case.
  int exactSign;
  int noCaseSign;
  friend void PrintTo(const CompareCase &c, std::ostream *os) { *os << c.name; }
};

// 'A' is 0x41 and 'a' 0x61, so ABC sorts before abc until case is ignored. 0xE9 must count as 233
// and follow 'a'; as a signed char it would be negative and come first. 0xD7 and 0xF7 are 0x20
// apart like a letter pair, yet must stay different.
const CompareCase compareCases[] = {
    {"equal", CodePageWestern, "abc", "abc", 0, 0},
    {"last_letter_differs", CodePageWestern, "abc", "abd", -1, -1},
    {"prefix_first", CodePageWestern, "ab", "abc", -1, -1},
    {"longer_after", CodePageWestern, "abc", "ab", 1, 1},
    {"case_differs", CodePageWestern, "ABC", "abc", -1, 0},
    // E acute in both cases.
    {"western_case_differs", CodePageWestern, "\xC9t\xC9", "\xE9t\xE9", -1, 0},
    // Bytes compare unsigned.
    {"high_byte_after_ascii", CodePageWestern, "\xE9", "a", 1, 1},
    // The multiplication sign has no case.
    {"sign_without_case", CodePageWestern, "\xD7", "\xF7", -1, -1},
    // Under Shift-JIS a trail byte is compared as it stands, never lowered.
    {"japanese_trail_byte_not_lowered", CodePageJapanese, "\x82\x41", "\x82\x61", -1, -1},
    {"japanese_ascii_case_differs", CodePageJapanese, "A\x82\x41", "a\x82\x41", -1, 0},
    // Half-width katakana: no case.
    {"japanese_katakana_without_case", CodePageJapanese, "\xC9", "\xE9", -1, -1},
};

class Compare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(Compare, WithAndWithoutCase) {
  const CompareCase &c = GetParam();
  ScopedCodePage codePage(c.codePage);
  EXPECT_EQ(sign(lstrcmp(c.a, c.b)), c.exactSign);
  EXPECT_EQ(sign(lstrcmpi(c.a, c.b)), c.noCaseSign);
}

INSTANTIATE_TEST_SUITE_P(StringServices, Compare, ::testing::ValuesIn(compareCases), RowName());

TEST(StringServices, VersionIsWindows310UnlessATestSelectsAnother) {
  // The mask keeps the low word, which holds the Windows version; the high word is not checked.
  EXPECT_EQ(GetVersion() & 0xFFFF, 0x0A03u);  // major 3 in the low byte, minor 10 in the high
  {
    testing::ScopedVersion version(3, 0);
    EXPECT_EQ(GetVersion() & 0xFFFF, 0x0003u);
  }
  // Leaving the scope must bring back the default 3.10, not keep the 3.0 selected inside it.
  EXPECT_EQ(GetVersion() & 0xFFFF, 0x0A03u);
}

}  // namespace
}  // namespace sepfmt::platform
