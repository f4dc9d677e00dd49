#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/heap.h"
#include "row_name.h"
#include "scoped_platform.h"
#include "support/strings.h"

namespace sepfmt::support {
namespace {

using platform::CodePageJapanese;
using platform::CodePageWestern;
using testing::ScopedCodePage;
using testing::ScopedVersion;

TEST(Copying, NullTolerantCopyAppendAndCompare) {
  char buffer[16] = "old";
  EXPECT_EQ(copyString(buffer, nullptr), buffer);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(copyString(nullptr, "x"), nullptr);
  EXPECT_EQ(copyString(buffer, "path"), buffer);
  EXPECT_EQ(appendString(buffer, nullptr), buffer);
  EXPECT_STREQ(buffer, "path");
  EXPECT_EQ(appendString(buffer, "\\x"), buffer);
  EXPECT_STREQ(buffer, "path\\x");
  EXPECT_EQ(appendString(nullptr, "x"), nullptr);
}

struct CompareCase {
  const char *name;
  const char *a;
  const char *b;
  int exact;
  int noCase;
  friend void PrintTo(const CompareCase &c, std::ostream *os) { *os << c.name; }
};

const CompareCase compareCases[] = {
    {"null_equals_empty", nullptr, "", 0, 0},        {"empty_equals_null", "", nullptr, 0, 0},
    {"null_equals_null", nullptr, nullptr, 0, 0},    {"null_before_text", nullptr, "a", -1, -1},
    {"later_letter_after", "b", "a", 1, 1},          {"case_differs", "Res", "res", -1, 0},
    {"western_case_differs", "\xC4", "\xE4", -1, 0},
};

class Comparing : public ::testing::TestWithParam<CompareCase> {};

TEST_P(Comparing, NullTolerantExactAndWithoutCase) {
  const CompareCase &c = GetParam();
  EXPECT_EQ(compareStrings(c.a, c.b), c.exact);
  EXPECT_EQ(compareStringsNoCase(c.a, c.b), c.noCase);
}

INSTANTIATE_TEST_SUITE_P(Copying, Comparing, ::testing::ValuesIn(compareCases), RowName());

struct BoundedCase {
  const char *name;
  std::uint8_t major;  // 0: the reported 3.10
  std::uint8_t minor;
  std::uint16_t codePage;
  const char *source;
  std::uint16_t size;
  const char *expected;
  friend void PrintTo(const BoundedCase &c, std::ostream *os) { *os << c.name; }
};

const BoundedCase boundedCases[] = {
    {"cut_to_room", 0, 0, CodePageWestern, "abcdef", 4, "abc"},
    {"room_for_the_nul_only", 0, 0, CodePageWestern, "abc", 1, ""},
    {"null_source", 0, 0, CodePageWestern, nullptr, 4, ""},
    // The platform copy cuts by byte.
    {"double_byte_cut_by_byte", 0, 0, CodePageJapanese, "ab\x82\xA0", 4, "ab\x82"},
    {"old_cut_to_room", 3, 0, CodePageWestern, "abcdef", 4, "abc"},
    {"old_room_for_the_nul_only", 3, 0, CodePageWestern, "abc", 1, ""},
    {"old_null_source", 3, 0, CodePageWestern, nullptr, 4, ""},
    {"old_whole_text", 3, 0, CodePageWestern, "abc", 8, "abc"},
    // Before 3.10 a double-byte character that needs the last byte of room is left out.
    {"old_double_byte_left_out", 3, 0, CodePageJapanese, "ab\x82\xA0", 4, "ab"},
    {"old_double_byte_that_fits", 3, 0, CodePageJapanese, "ab\x82\xA0", 5, "ab\x82\xA0"},
    {"old_double_byte_first", 3, 0, CodePageJapanese, "\x82\xA0z", 3, "\x82\xA0"},
    {"version_2_255_is_old", 2, 255, CodePageJapanese, "ab\x82\xA0", 4, "ab"},
};

class BoundedCopy : public ::testing::TestWithParam<BoundedCase> {};

TEST_P(BoundedCopy, OnBothVersionPaths) {
  const BoundedCase &c = GetParam();
  ScopedVersion version(c.major, c.minor);
  ScopedCodePage codePage(c.codePage);
  char buffer[12];
  std::fill(std::begin(buffer), std::end(buffer), 'X');
  EXPECT_EQ(copyStringN(buffer, c.source, c.size), buffer);
  EXPECT_STREQ(buffer, c.expected);
  EXPECT_EQ(buffer[std::strlen(c.expected) + 1], 'X') << "wrote past the NUL";
}

INSTANTIATE_TEST_SUITE_P(Copying, BoundedCopy, ::testing::ValuesIn(boundedCases), RowName());

TEST(Copying, BoundedCopyWithoutRoomWritesNothing) {
  for (const std::uint8_t major : {0, 3}) {
    ScopedVersion version(major, 0);
    char buffer[4] = "old";
    EXPECT_EQ(copyStringN(buffer, "new", 0), nullptr);
    EXPECT_STREQ(buffer, "old");
    EXPECT_EQ(copyStringN(nullptr, "new", 4), nullptr);
  }
}

TEST(Copying, DuplicateComesFromTheModuleHeap) {
  const std::uint32_t live = platform::heapLiveBlocks();
  char *copy = duplicateString("text");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "text");
  EXPECT_EQ(platform::heapLiveBlocks(), live + 1);
  platform::heapFree(copy);

  EXPECT_EQ(duplicateString(nullptr), nullptr);
  platform::heapFailAt(1);
  EXPECT_EQ(duplicateString("text"), nullptr);
  platform::heapFailAt(0);
  EXPECT_EQ(platform::heapLiveBlocks(), live);
}

TEST(Copying, MoveHandlesOverlapCopyDoesNotNeedTo) {
  char text[] = "abcdef";
  EXPECT_EQ(moveBytes(text + 2, text, 4), text + 2);
  EXPECT_STREQ(text, "ababcd");
  EXPECT_EQ(moveBytes(text, text + 2, 4), text);
  EXPECT_STREQ(text, "abcdcd");
  char dest[4] = {};
  EXPECT_EQ(copyBytes(dest, "xyz", 3), dest);
  EXPECT_STREQ(dest, "xyz");
}

}  // namespace
}  // namespace sepfmt::support
