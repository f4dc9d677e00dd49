// The number and date records as the regional settings fill them, the
// profile readers of the section "Intl" and the digits of each value kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "intl_profile.h"
#include "locale/format_specs.h"
#include "row_name.h"

namespace sepfmt::locale {
namespace {

// Feeds the regional settings readers from a profile file of the test's own and checks what they
// leave in the number and date records. The fixture writes the [Intl] lines, the readers fill
// localeState.job, and the tests look at the result through the names bound here. Those records
// belong to the whole process and the fixture does not reset them, so a test has to run the
// readers before it checks a field. Other tables exercise the string and integer readers and the
// rounding codes directly.
NumberFormatSpec &numberFormatSpec = localeState.job.numberFormatSpec;
DateFormatSpec &dateFormatSpec = localeState.job.dateFormatSpec;
// Points at the job's buffer and copies nothing, so it shows whatever text the last read left
// there.
const char *const dateSeparatorText = localeState.job.dateSeparatorText;

// Every test gets a fresh profile object, which sets SEPFMT_PROFILE and removes the file again at
// the end. The file name depends on the process id alone, so two such objects must not live at
// once in one process.
class RegionalSettings : public ::testing::Test {
 protected:
  // The file is replaced and checked in before the readers run, so they see the new lines. Keys
  // that the lines leave out are absent, not left over from an earlier call.
  void readAll(const std::string &intlLines) {
    profile_.setIntl(intlLines);
    readNumberSettings();
    readDateSettings();
  }

  testing::IntlProfile profile_;
};

// The last check compares addresses, not text: both separators have to be the same buffer.
TEST_F(RegionalSettings, NoIntlKeysGiveTheDefaults) {
  profile_.clear();
  readNumberSettings();
  readDateSettings();
  EXPECT_EQ(numberFormatSpec.decimalPlaces, 2);
  EXPECT_EQ(numberFormatSpec.roundingCode, 4);
  EXPECT_EQ(numberFormatSpec.leadingZero, 1);
  EXPECT_EQ(numberFormatSpec.negativeFormat, 3);
  EXPECT_EQ(numberFormatSpec.symbolFirst, 1);
  EXPECT_EQ(numberFormatSpec.signInsideSymbol, 0);
  EXPECT_EQ(numberFormatSpec.symbolSpacing, 2);
  EXPECT_EQ(numberFormatSpec.decimalChar, '.');
  EXPECT_EQ(numberFormatSpec.thousandsChar, ',');
  EXPECT_EQ(dateFormatSpec.dateOrder, 0);
  EXPECT_EQ(dateFormatSpec.dayLeadingZero, 1);
  EXPECT_EQ(dateFormatSpec.monthLeadingZero, 1);
  EXPECT_EQ(dateFormatSpec.fourDigitYear, 0);
  EXPECT_STREQ(dateFormatSpec.firstSeparator, "-");
  EXPECT_EQ(dateFormatSpec.firstSeparator, dateFormatSpec.secondSeparator);
  // The fields the plug-in never writes keep their initial values.
  EXPECT_EQ(numberFormatSpec.reserved1, 1);
  EXPECT_STREQ(numberFormatSpec.currencySymbol, "");
}

struct NumberKeyCase {
  const char *name;
  const char *lines;
  std::int16_t decimalPlaces;
  std::uint16_t roundingCode;
  std::uint16_t leadingZero;
  char decimalChar;
  char thousandsChar;
  friend void PrintTo(const NumberKeyCase &c, std::ostream *os) { *os << c.name; }
};

// Each row gives the whole outcome, so keys it does not set show their defaults, such as 2 places
// with code 4. A key that is present but empty stores a zero character instead of the default.
// Single quotes are not stripped, which is why 'x' yields the quote itself.
const NumberKeyCase numberKeyCases[] = {
    {"no_currency_digits", "iCurrDigits=0\n", 0, 6, 1, '.', ','},
    {"eleven_currency_digits", "iCurrDigits=11\n", 11, 6, 1, '.', ','},
    {"no_leading_zero", "iCurrDigits=5\niLZero=0\n", 5, 1, 0, '.', ','},
    {"leading_zero_other_than_one", "iLZero=2\n", 2, 4, 0, '.', ','},
    {"decimal_comma", "sDecimal=,\nsThousand=.\n", 2, 4, 1, ',', '.'},
    {"empty_characters", "sDecimal=\nsThousand=\n", 2, 4, 1, '\0', '\0'},
    // A quoted single space is a space; two quotes are the empty text.
    {"quoted_characters", "sThousand=\" \"\nsDecimal=\"\"\n", 2, 4, 1, '\0', ' '},
    // Only the first character counts.
    {"first_character_only", "sDecimal=:-)\nsThousand='x'\n", 2, 4, 1, ':', '\''},
};

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class NumberKeys : public RegionalSettings, public ::testing::WithParamInterface<NumberKeyCase> {};

TEST_P(NumberKeys, FillTheNumberRecord) {
  const NumberKeyCase &c = GetParam();
  readAll(c.lines);
  EXPECT_EQ(numberFormatSpec.decimalPlaces, c.decimalPlaces);
  EXPECT_EQ(numberFormatSpec.roundingCode, c.roundingCode);
  EXPECT_EQ(numberFormatSpec.leadingZero, c.leadingZero);
  EXPECT_EQ(numberFormatSpec.decimalChar, c.decimalChar);
  EXPECT_EQ(numberFormatSpec.thousandsChar, c.thousandsChar);
}

INSTANTIATE_TEST_SUITE_P(RegionalSettings, NumberKeys, ::testing::ValuesIn(numberKeyCases),
                         RowName());

struct NegativeCurrencyCase {
  const char *name;
  int value;
  std::uint16_t negativeFormat, symbolFirst, signInsideSymbol, symbolSpacing;
  friend void PrintTo(const NegativeCurrencyCase &c, std::ostream *os) { *os << c.name; }
};

// Values outside 0 to 10 share one result, 3, 0, 0, 1, which differs from pattern 0, the result
// without the key. 40000 does not fit a signed 16-bit number and must end there too. Within the
// table, the sign goes inside the symbol for 2 and 6 only, and the spacing changes from 2 to 1 at
// pattern 8.
const NegativeCurrencyCase negativeCurrencyCases[] = {
    {"pattern_0", 0, 3, 1, 0, 2},   {"pattern_1", 1, 1, 1, 0, 2},
    {"pattern_2", 2, 1, 1, 1, 2},   {"pattern_3", 3, 2, 1, 0, 2},
    {"pattern_4", 4, 3, 0, 0, 2},   {"pattern_5", 5, 1, 0, 0, 2},
    {"pattern_6", 6, 2, 0, 1, 2},   {"pattern_7", 7, 2, 0, 0, 2},
    {"pattern_8", 8, 1, 0, 0, 1},   {"pattern_9", 9, 1, 1, 0, 1},
    {"pattern_10", 10, 2, 0, 0, 1}, {"past_the_table", 11, 3, 0, 0, 1},
    {"negative", -1, 3, 0, 0, 1},   {"past_16_bits", 40000, 3, 0, 0, 1},
};

class NegativeCurrencyPatterns : public RegionalSettings,
                                 public ::testing::WithParamInterface<NegativeCurrencyCase> {};

TEST_P(NegativeCurrencyPatterns, PlaceTheSignAndTheSymbol) {
  const NegativeCurrencyCase &c = GetParam();
  readAll("iNegCurr=" + std::to_string(c.value) + "\n");
  EXPECT_EQ(numberFormatSpec.negativeFormat, c.negativeFormat);
  EXPECT_EQ(numberFormatSpec.symbolFirst, c.symbolFirst);
  EXPECT_EQ(numberFormatSpec.signInsideSymbol, c.signInsideSymbol);
  EXPECT_EQ(numberFormatSpec.symbolSpacing, c.symbolSpacing);
}

INSTANTIATE_TEST_SUITE_P(RegionalSettings, NegativeCurrencyPatterns,
                         ::testing::ValuesIn(negativeCurrencyCases), RowName());

struct DatePatternCase {
  const char *name;
  const char *pattern;
  std::uint16_t order, dayZero, monthZero, fourDigits;
  const char *separator;
  friend void PrintTo(const DatePatternCase &c, std::ostream *os) { *os << c.name; }
};

// In these rows a pattern starting with M gives order 2, one starting with d gives 1, and anything
// else gives 0. The separator is the one character after the last M, even a letter: yyyyMMdd gives
// "d". Without an M, or with nothing after it, it is "-".
const DatePatternCase datePatternCases[] = {
    {"month_first", "M/d/yy", 2, 0, 0, 0, "/"},
    {"day_first", "dd.MM.yyyy", 1, 1, 1, 1, "."},
    {"year_first", "yyyy-MM-dd", 0, 1, 1, 1, "-"},
    {"no_separator", "yyyyMMdd", 0, 1, 1, 1, "d"},
    {"no_month", "dd/yy", 1, 1, 0, 0, "-"},
    {"ends_with_the_month", "yyyy.MM", 0, 0, 1, 1, "-"},
    // The tests are case-sensitive.
    {"upper_case_days", "DD.MM.yy", 0, 0, 1, 0, "."},
    {"lower_case_months", "mm/dd/yy", 0, 1, 0, 0, "-"},
    // Only two more after the first y.
    {"three_year_letters", "yyy-MM-dd", 0, 1, 1, 0, "-"},
    // The separator follows the last M.
    {"separator_after_the_last_month", "d M yyyy M", 1, 0, 0, 1, "-"},
    // Quotes come off first.
    {"quoted", "\"dd|MM|yy\"", 1, 1, 1, 0, "|"},
    {"two_quotes", "\"\"", 0, 0, 0, 0, "-"},
};

class DatePatterns : public RegionalSettings,
                     public ::testing::WithParamInterface<DatePatternCase> {};

TEST_P(DatePatterns, FillTheDateRecord) {
  const DatePatternCase &c = GetParam();
  readAll(std::string("sShortDate=") + c.pattern + "\n");
  EXPECT_EQ(dateFormatSpec.dateOrder, c.order);
  EXPECT_EQ(dateFormatSpec.dayLeadingZero, c.dayZero);
  EXPECT_EQ(dateFormatSpec.monthLeadingZero, c.monthZero);
  EXPECT_EQ(dateFormatSpec.fourDigitYear, c.fourDigits);
  EXPECT_STREQ(dateSeparatorText, c.separator);
  // Equal text is not enough here; both fields must point at the module's buffer and not at a
  // copy.
  EXPECT_EQ(dateFormatSpec.firstSeparator, dateSeparatorText);
  EXPECT_EQ(dateFormatSpec.secondSeparator, dateSeparatorText);
}

INSTANTIATE_TEST_SUITE_P(RegionalSettings, DatePatterns, ::testing::ValuesIn(datePatternCases),
                         RowName());

struct QuotedStringCase {
  const char *name;
  const char *value;  // null: the key is absent
  const char *defaultText;
  std::uint16_t size;
  const char *expected;
  friend void PrintTo(const QuotedStringCase &c, std::ostream *os) { *os << c.name; }
};

// The size counts the terminator. With size 4, "abcdef" in quotes is cut to a quote and ab, which
// has no closing quote and so stays as it is; with size 5, "ab" in quotes fits whole and loses
// both. A lone quote must not serve as opening and closing quote at once.
const QuotedStringCase quotedStringCases[] = {
    {"quoted", "\"ab\"", "", 100, "ab"},
    {"two_quotes", "\"\"", "", 100, ""},
    {"one_quote", "\"", "", 100, "\""},
    {"opening_quote_only", "\"ab", "", 100, "\"ab"},
    {"closing_quote_only", "ab\"", "", 100, "ab\""},
    {"single_quotes_stay", "'ab'", "", 100, "'ab'"},
    {"quote_inside", "\"a\"b\"", "", 100, "a\"b"},
    {"two_pairs", "\"\"ab\"\"", "", 100, "\"ab\""},
    {"quoted_default", nullptr, "\"dflt\"", 100, "dflt"},
    // Cut to size - 1 before the rule: the closing quote is gone.
    {"cut_before_the_closing_quote", "\"abcdef\"", "", 4, "\"ab"},
    {"closing_quote_just_fits", "\"ab\"", "", 5, "ab"},
};

class ReadProfileString : public RegionalSettings,
                          public ::testing::WithParamInterface<QuotedStringCase> {};

TEST_P(ReadProfileString, RemovesOnePairOfDoubleQuotes) {
  const QuotedStringCase &c = GetParam();
  // A null value writes an empty section, which makes the reader fall back on the default text.
  profile_.setIntl(c.value != nullptr ? std::string("key=") + c.value + "\n" : "");
  char buffer[100];
  // Filled with x so that the text ends where the reader put a terminator, not at a zero that was
  // there already.
  std::memset(buffer, 'x', sizeof buffer);
  readProfileString("key", c.defaultText, buffer, c.size);
  EXPECT_STREQ(buffer, c.expected);
}

INSTANTIATE_TEST_SUITE_P(RegionalSettings, ReadProfileString,
                         ::testing::ValuesIn(quotedStringCases), RowName());

struct ProfileIntCase {
  const char *name;
  const char *key;
  std::int16_t expected;
  friend void PrintTo(const ProfileIntCase &c, std::ostream *os) { *os << c.name; }
};

// 70000 is held at 32767; plain truncation to 16 bits would give 4464. The default of 42 stands in
// for an absent key only, while a word that is no number reads as 0.
const ProfileIntCase profileIntCases[] = {
    {"negative", "small", -12},
    {"past_16_bits", "large", INT16_MAX},
    {"not_a_number", "word", 0},
    {"absent", "absent", 42},
};

class ReadProfileInt : public RegionalSettings,
                       public ::testing::WithParamInterface<ProfileIntCase> {};

TEST_P(ReadProfileInt, ReturnsAndStores) {
  const ProfileIntCase &c = GetParam();
  profile_.setIntl("small=-12\nlarge=70000\nword=abc\n");
  // No row expects -1, so the second check passes only if the reader wrote through the pointer.
  std::int16_t stored = -1;
  EXPECT_EQ(readProfileInt(c.key, &stored, 42), c.expected);
  EXPECT_EQ(stored, c.expected);
}

INSTANTIATE_TEST_SUITE_P(RegionalSettings, ReadProfileInt, ::testing::ValuesIn(profileIntCases),
                         RowName());

struct RoundingCase {
  const char *name;
  std::int16_t digits;
  std::uint16_t code;
  friend void PrintTo(const RoundingCase &c, std::ostream *os) { *os << c.name; }
};

// From 1 to 5 digits the code is 6 minus the digits, so 2 gives 4; from 6 to 10 it is the digits
// plus 7, so 6 gives 13. Zero, negative counts and counts above 10 give 6.
const RoundingCase roundingCases[] = {
    {"negative_digits", -1, 6}, {"digits_0", 0, 6},
    {"digits_1", 1, 5},         {"digits_2", 2, 4},
    {"digits_3", 3, 3},         {"digits_4", 4, 2},
    {"digits_5", 5, 1},         {"digits_6", 6, 13},
    {"digits_7", 7, 14},        {"digits_8", 8, 15},
    {"digits_9", 9, 16},        {"digits_10", 10, 17},
    {"digits_11", 11, 6},       {"most_digits", INT16_MAX, 6},
};

// The function under test takes just a digit count, so no profile is set up.
class RoundingCode : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundingCode, ForEveryDigitCount) {
  EXPECT_EQ(roundingCodeForDigits(GetParam().digits), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Rows, RoundingCode, ::testing::ValuesIn(roundingCases), RowName());

TEST_F(RegionalSettings, DigitsFollowTheValueKind) {
  readAll("iCurrDigits=4\niDigits=3\n");
  // The order of the steps matters: the two unchanged rows expect the 3 places that kind 6 has
  // just set.
  const struct {
    std::uint16_t kind;
    std::int16_t decimalPlaces;
    std::uint16_t roundingCode;
  } sequence[] = {
      {3, 0, 0},      // whole numbers: code 0, not the table's 6
      {6, 3, 3},      // "iDigits"
      {8, 3, 3},      // not numeric: unchanged
      {65535, 3, 3},  // read unsigned: not numeric either
      {7, 4, 2},      // currency: the job's "iCurrDigits" again
      {0, 0, 0},
  };
  for (const auto &step : sequence) {
    // Names the kind in a failure message, since all steps share the same two checks.
    SCOPED_TRACE(step.kind);
    setDigitsForKind(step.kind);
    EXPECT_EQ(numberFormatSpec.decimalPlaces, step.decimalPlaces);
    EXPECT_EQ(numberFormatSpec.roundingCode, step.roundingCode);
  }

  // "iDigits" is read again for every decimal field; "iCurrDigits" only at job start.
  profile_.setIntl("iCurrDigits=1\niDigits=7\n");
  // No settings are read again in between. The new iDigits gives 7 places and code 7 + 7 = 14,
  // while currency keeps the 4 places from readAll although the file now says 1.
  setDigitsForKind(6);
  EXPECT_EQ(numberFormatSpec.decimalPlaces, 7);
  EXPECT_EQ(numberFormatSpec.roundingCode, 14);
  setDigitsForKind(7);
  EXPECT_EQ(numberFormatSpec.decimalPlaces, 4);
  EXPECT_EQ(numberFormatSpec.roundingCode, 2);
}

}  // namespace
}  // namespace sepfmt::locale
