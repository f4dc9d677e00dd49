#include <gtest/gtest.h>

#include <string>

#include "row_name.h"
#include "support/strings.h"

namespace sepfmt::support {
namespace {

struct LineBreakCase {
  const char *name;
  const char *text;
  std::uint16_t expected;
  friend void PrintTo(const LineBreakCase &c, std::ostream *os) { *os << c.name; }
};

const LineBreakCase lineBreakCases[] = {
    {"cr_lf", "\r\n", 2},
    {"lf_cr", "\n\r", 2},
    {"soft_break_lf", "\x8D\n", 2},
    {"cr_cr", "\r\r", 1},
    {"lf_lf", "\n\n", 1},
    {"cr_then_letter", "\rx", 1},
    {"cr_alone", "\r", 1},
    {"letter", "x", 0},
    {"soft_break_byte_then_letter", "\x8Dx", 0},
    {"cr_soft_break_lf", "\r\x8D\n", 2},
    {"cr_soft_break_byte_then_letter", "\r\x8Dx", 1},
    {"empty", "", 0},
};

class LineBreak : public ::testing::TestWithParam<LineBreakCase> {};

TEST_P(LineBreak, Length) {
  EXPECT_EQ(lineBreakLength(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scanning, LineBreak, ::testing::ValuesIn(lineBreakCases), RowName());

struct WordCase {
  const char *name;
  const char *text;
  std::uint16_t word;
  std::uint16_t blanks;
  friend void PrintTo(const WordCase &c, std::ostream *os) { *os << c.name; }
};

const WordCase wordCases[] = {
    {"word_then_space", "word rest", 4, 0},
    {"word_then_tab", "word\trest", 4, 0},
    {"word_then_cr_lf", "ab\r\n", 2, 0},
    {"word_then_lf", "ab\ncd", 2, 0},
    {"word_then_soft_break", "ab\x8D\ncd", 2, 0},
    // A 0x8D without a line feed is a letter.
    {"soft_break_byte_inside_word", "ab\x8Dz cd", 4, 0},
    {"empty", "", 0, 0},
    {"blanks_then_word", " \t x", 0, 3},
    {"tabs_only", "\t\t", 0, 2},
    {"high_byte_then_space", "\x82 x", 1, 0},
};

class WordAndBlanks : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordAndBlanks, Lengths) {
  const WordCase &c = GetParam();
  EXPECT_EQ(wordLength(c.text), c.word);
  EXPECT_EQ(blankLength(c.text), c.blanks);
}

INSTANTIATE_TEST_SUITE_P(Scanning, WordAndBlanks, ::testing::ValuesIn(wordCases), RowName());

struct TrimCase {
  const char *name;
  const char *text;
  const char *expected;
  friend void PrintTo(const TrimCase &c, std::ostream *os) { *os << c.name; }
};

const TrimCase trimCases[] = {
    {"trailing_spaces", "ab  ", "ab"}, {"tab_before_space", "ab\t ", "ab\t"},
    {"spaces_only", "   ", ""},        {"empty", "", ""},
    {"leading_space", " a", " a"},
};

class TrimTrailingBlanks : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTrailingBlanks, RemovesOnlySpaces) {
  const TrimCase &c = GetParam();
  std::string text = c.text;
  EXPECT_EQ(trimTrailingBlanks(text.data()), std::string(c.expected).size());
  EXPECT_STREQ(text.c_str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Scanning, TrimTrailingBlanks, ::testing::ValuesIn(trimCases), RowName());

struct PrintableCase {
  const char *name;
  std::uint8_t byte;
  std::uint16_t printable;
  friend void PrintTo(const PrintableCase &c, std::ostream *os) { *os << c.name; }
};

const PrintableCase printableCases[] = {
    {"nul", 0x00, 0},
    {"last_control", 0x1F, 0},
    {"space", 0x20, 1},
    {"tilde", 0x7E, 1},
    {"delete", 0x7F, 0},
    {"first_high", 0x80, 1},
    {"no_break_space", 0xA0, 1},
    {"last_byte", 0xFF, 1},
};

class PrintableBytes : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableBytes, AreWhatTheRowSays) {
  EXPECT_EQ(isPrintableChar(GetParam().byte), GetParam().printable);
}

INSTANTIATE_TEST_SUITE_P(Scanning, PrintableBytes, ::testing::ValuesIn(printableCases), RowName());

}  // namespace
}  // namespace sepfmt::support
