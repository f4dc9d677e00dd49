/*
 * Checks lead byte detection, stepping through a string and lower-casing under the Western and
 * Japanese code pages. The tables hold raw bytes with the result expected under one page, and each
 * parameterized test selects that page through ScopedCodePage before it calls the function. The
 * page is state shared by the whole process, so the selection has to outlive the calls and be
 * undone before the next test.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

#include "row_name.h"
#include "scoped_platform.h"

namespace sepfmt::platform {
namespace {

using testing::ScopedCodePage;

struct LeadByteCase {
  const char *name;
  std::uint8_t byte;
  bool japanese;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
  // struct's raw bytes.
  friend void PrintTo(const LeadByteCase &c, std::ostream *os) { *os << c.name; }
};

// The rows sit on both sides of each range end: 0x81 to 0x9F and 0xE0 to 0xFC lead a double-byte
// character, so 0x80, 0xA0, 0xDF and 0xFD must not.
const LeadByteCase leadByteCases[] = {
    {"ascii_letter", 0x41, false},           {"below_the_first_range", 0x80, false},
    {"first_range_start", 0x81, true},       {"first_range_end", 0x9F, true},
    {"after_the_first_range", 0xA0, false},  {"before_the_second_range", 0xDF, false},
    {"second_range_start", 0xE0, true},      {"second_range_end", 0xFC, true},
    {"after_the_second_range", 0xFD, false},
};

class LeadBytes : public ::testing::TestWithParam<LeadByteCase> {};

TEST_P(LeadBytes, OnlyUnderShiftJis) {
  const LeadByteCase &c = GetParam();
  {
    // The inner scope puts the earlier page back before the Western one is selected below.
    ScopedCodePage codePage(CodePageJapanese);
    EXPECT_EQ(IsDBCSLeadByte(c.byte), c.japanese);
  }
  ScopedCodePage codePage(CodePageWestern);
  EXPECT_FALSE(IsDBCSLeadByte(c.byte));
}

INSTANTIATE_TEST_SUITE_P(CodePage, LeadBytes, ::testing::ValuesIn(leadByteCases), RowName());

TEST(CodePage, UnknownCodePageFallsBackToWestern) {
  ScopedCodePage codePage(437);
  EXPECT_EQ(currentCodePage(), CodePageWestern);
}

struct NextCase {
  const char *name;
  std::uint16_t codePage;
  const char *text;
  // Bytes from text to the returned pointer: 2 for a whole double-byte character, 0 at the end of
  // the string.
  long step;
  friend void PrintTo(const NextCase &c, std::ostream *os) { *os << c.name; }
};

const NextCase nextCases[] = {
    {"western_byte_by_byte", CodePageWestern, "\x82\xA0", 1},
    {"double_byte_whole", CodePageJapanese, "\x82\xA0", 2},
    {"single_byte", CodePageJapanese, "a\x82", 1},
    // Stays at the NUL.
    {"at_the_nul", CodePageJapanese, "", 0},
    // A lead byte cut off by the NUL does not step past it.
    {"lead_byte_before_the_nul", CodePageJapanese, "\x82", 1},
};

class Next : public ::testing::TestWithParam<NextCase> {};

TEST_P(Next, StepsOverWholeCharacters) {
  const NextCase &c = GetParam();
  ScopedCodePage codePage(c.codePage);
  EXPECT_EQ(AnsiNext(c.text) - c.text, c.step);
}

INSTANTIATE_TEST_SUITE_P(CodePage, Next, ::testing::ValuesIn(nextCases), RowName());

struct LowerCase {
  const char *name;
  std::uint16_t codePage;
  const char *text;
  const char *expected;
  friend void PrintTo(const LowerCase &c, std::ostream *os) { *os << c.name; }
};

// '@' and '[' are the neighbours of A and Z in ASCII, and 0xD7 and 0xDF have no lower-case partner
// 0x20 higher, so all four must come back unchanged.
const LowerCase lowerCases[] = {
    {"ascii_letters", CodePageWestern, "AbZ@[", "abz@["},
    {"western_accented_letters", CodePageWestern, "\xC0\xC9\xD6\xD7\xD8\xDE\xDF",
     "\xE0\xE9\xF6\xD7\xF8\xFE\xDF"},
    {"western_letters_below_0xc0", CodePageWestern, "\x8A\x8C\x8E\x9F\x8D", "\x9A\x9C\x9E\xFF\x8D"},
    // Shift-JIS: only single-byte ASCII letters; the trail byte 0x41 stays.
    {"japanese_trail_byte_stays", CodePageJapanese, "A\x82\x41Z", "a\x82\x41z"},
    {"japanese_high_bytes_stay", CodePageJapanese, "\xC0\x8A", "\xC0\x8A"},
};

class Lower : public ::testing::TestWithParam<LowerCase> {};

TEST_P(Lower, FollowsTheCodePage) {
  const LowerCase &c = GetParam();
  ScopedCodePage codePage(c.codePage);
  // AnsiLower changes the text in place and returns its argument, so it gets a writable copy
  // rather than the table's literal.
  std::string text = c.text;
  EXPECT_EQ(AnsiLower(text.data()), text.data());
  EXPECT_EQ(text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(CodePage, Lower, ::testing::ValuesIn(lowerCases), RowName());

}  // namespace
}  // namespace sepfmt::platform
