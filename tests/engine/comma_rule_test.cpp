// The comma rule on its own: which commas go, by a table of cases and by a
// comma at every position up to 80 bytes, so that the rule's 16-byte
// windows and removeCommas's parts meet it at their edges; through the copy
// every writer uses and through removeCommas in place.
#include "engine/comma_rule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "row_name.h"

namespace sepfmt::testing {
namespace {

// The rule as it reads, byte by byte: a comma goes where three digits
// follow it and then a non-digit or the end.
std::string byTheRule(std::string_view text) {
  const auto digit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
  std::string kept;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool goes = text[at] == ',' && at + 3 < text.size() && digit(at + 1) && digit(at + 2) &&
                      digit(at + 3) && (at + 4 == text.size() || !digit(at + 4));
    if (!goes) kept += text[at];
  }
  return kept;
}

// The text through copyByCommaRule into a target whose bytes, and the
// room after the copy, hold digits and commas beforehand; whether it kept
// a comma it judged is checked against the copy.
std::string copied(std::string_view text, engine::CommaRule rule) {
  std::vector<char> target(text.size() + engine::CommaRoom, '7');
  for (std::size_t at = text.size(); at < target.size(); at += 2) target[at] = ',';
  const engine::CommaRuleResult result =
      engine::copyByCommaRule(target.data(), text.data(), text.size(), rule);
  const std::string copy(target.data(), result.length);
  EXPECT_EQ(result.keptComma,
            rule == engine::CommaRule::DropThousands && copy.find(',') != std::string::npos);
  return copy;
}

// The text through removeCommas, in a block of its own length with its NUL.
std::string removed(std::string_view text, engine::CommaRule rule) {
  std::vector<char> block(text.begin(), text.end());
  block.push_back('\0');
  engine::removeCommas(block.data(), rule);
  return block.data();
}

struct CommaCase {
  const char *name;
  std::string text;
  std::string expected;
  friend void PrintTo(const CommaCase &c, std::ostream *os) { *os << c.name; }
};

const std::string digits70 =
    "1234567890123456789012345678901234567890123456789012345678901234567890";

// Only a comma that three digits and then a non-digit or the end follow
// separates thousands; every other comma is part of the value.
const CommaCase commaCases[] = {
    {"thousands", "1,234,567", "1234567"},
    {"thousands_before_a_decimal_point", "-12,345.67", "-12345.67"},
    {"decimal_comma", "12,5", "12,5"},
    {"decimal_comma_in_parentheses", "(20,00)", "(20,00)"},
    {"point_thousands_and_decimal_comma", "1.234,50", "1.234,50"},
    {"three_decimals_after_a_comma", "0,750", "0750"},
    {"four_digits_follow", "1,2345", "1,2345"},
    {"two_digits_then_the_end", "1,23", "1,23"},
    {"a_digit_group_at_the_start", ",123", "123"},
    {"commas_only", ",,,", ",,,"},
    {"empty", "", ""},
    {"a_comma_at_the_end", "12,", "12,"},
    {"around_high_bytes", "\x82,123\x82",
     "\x82"
     "123\x82"},
    {"high_digits_are_not_digits", "1,\xB1\xB2\xB3", "1,\xB1\xB2\xB3"},
    {"a_colon_after_the_group", "1,234:", "1234:"},
    {"a_slash_after_the_comma", "1,/234", "1,/234"},
    {"group_across_byte_8", "12345,678", "12345678"},
    {"comma_at_byte_8", "12345678,901", "12345678901"},
    {"comma_at_byte_15", "123456789012345,", "123456789012345,"},
    {"group_ending_at_byte_16", "123456789012,345", "123456789012345"},
    {"groups_past_byte_16", "12,345,678,901,234", "12345678901234"},
    {"every_group_of_16", "1,234,567,890,12", "1234567890,12"},
    {"comma_at_byte_15_judged_past_the_window", "123456789012345,678", "123456789012345678"},
    {"comma_at_byte_15_kept_by_a_fourth_digit", "123456789012345,6789", "123456789012345,6789"},
    {"comma_at_byte_16_goes", "1234567890123456,789", "1234567890123456789"},
    {"comma_at_byte_17_goes", "12345678901234567,890", "12345678901234567890"},
    {"comma_at_byte_32_goes", digits70.substr(0, 32) + ",123", digits70.substr(0, 32) + "123"},
    {"a_kept_comma_in_a_long_number", "12,345,678,901,234,567,890,12", "12345678901234567890,12"},
    {"a_kept_comma_then_groups_that_go", "1,2345,678,901,234,567,890", "1,2345678901234567890"},
    {"a_long_grouped_number",
     "1,234,567,890,123,456,789,012,345,678,901,234,567,890,123,456,789,012,345",
     "1234567890123456789012345678901234567890123456789012345"},
    {"part_edge_comma_at_byte_63_goes", digits70.substr(0, 63) + ",123",
     digits70.substr(0, 63) + "123"},
    {"part_edge_comma_at_byte_63_kept", digits70.substr(0, 63) + ",1234",
     digits70.substr(0, 63) + ",1234"},
    {"part_edge_comma_after_the_group", digits70.substr(0, 61) + ",123,4",
     digits70.substr(0, 61) + "123,4"},
    {"part_edge_comma_at_byte_64_goes", digits70.substr(0, 64) + ",123",
     digits70.substr(0, 64) + "123"},
};

class CommaRows : public ::testing::TestWithParam<CommaCase> {};

TEST_P(CommaRows, OnlyThousandsSeparatorsGo) {
  const CommaCase &c = GetParam();
  ASSERT_EQ(byTheRule(c.text), c.expected) << "the row itself";
  EXPECT_EQ(copied(c.text, engine::CommaRule::DropThousands), c.expected);
  EXPECT_EQ(removed(c.text, engine::CommaRule::DropThousands), c.expected);
  EXPECT_EQ(engine::dropsAComma(c.text.data(), c.text.size(), engine::CommaRule::DropThousands),
            c.text != c.expected);
  EXPECT_EQ(copied(c.text, engine::CommaRule::KeepAll), c.text);
  EXPECT_EQ(removed(c.text, engine::CommaRule::KeepAll), c.text);
  EXPECT_FALSE(engine::dropsAComma(c.text.data(), c.text.size(), engine::CommaRule::KeepAll));
}

INSTANTIATE_TEST_SUITE_P(CommaRule, CommaRows, ::testing::ValuesIn(commaCases), RowName());

// A comma at every position up to 80 bytes, with each kind of bytes after
// it: a group that ends the text, one followed by a fourth digit, by a
// comma, by a point, too few digits; and a second comma four bytes on.
TEST(CommaRuleAtEveryPosition, MatchesTheRule) {
  const char *const afters[] = {"123", "1234", "123,", "123.4", "12", "", "123,456", ",123"};
  for (std::size_t at = 0; at <= 80; ++at) {
    for (const char *after : afters) {
      const std::string text =
          digits70.substr(0, at % 70) + std::string(at / 70, '5') + "," + after;
      SCOPED_TRACE(text);
      const std::string expected = byTheRule(text);
      EXPECT_EQ(copied(text, engine::CommaRule::DropThousands), expected);
      EXPECT_EQ(removed(text, engine::CommaRule::DropThousands), expected);
      EXPECT_EQ(engine::dropsAComma(text.data(), text.size(), engine::CommaRule::DropThousands),
                expected != text);
    }
  }
}

TEST(CommaRule, JudgesTheFourBytesAfterAComma) {
  struct Case {
    const char *bytes;
    bool goes;
  };
  const Case cases[] = {
      {"123,", true},  {"999x", true},    {"0000", false}, {"12x3", false},
      {"/123", false}, {"123:", true},    {"12:3", false}, {"\xB0\x31\x32x", false},
      {"123\0", true}, {"12\0\0", false}, {"abcd", false}, {"9990", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(engine::dropsComma(engine::loadLittle<std::uint32_t>(c.bytes)), c.goes);
  }
}

TEST(CommaRule, RemoveCommasLeavesNullAlone) {
  EXPECT_NO_FATAL_FAILURE(engine::removeCommas(nullptr, engine::CommaRule::DropThousands));
}

}  // namespace
}  // namespace sepfmt::testing
