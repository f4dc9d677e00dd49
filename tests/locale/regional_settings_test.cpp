// The number and date records as the regional settings fill them, the
// profile readers of the section "Intl" and the digits of each value kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "intl_profile.h"
#include "locale/format_specs.h"

namespace sepfmt::locale {
namespace {

NumberFormatSpec &numberFormatSpec = localeState.job.numberFormatSpec;
DateFormatSpec &dateFormatSpec = localeState.job.dateFormatSpec;
const char *const dateSeparatorText = localeState.job.dateSeparatorText;

class RegionalSettings : public ::testing::Test {
 protected:
  void readAll(const std::string &intlLines) {
    profile_.setIntl(intlLines);
    readNumberSettings();
    readDateSettings();
  }

  testing::IntlProfile profile_;
};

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

TEST_F(RegionalSettings, NumberKeys) {
  const struct {
    const char *lines;
    std::int16_t decimalPlaces;
    std::uint16_t roundingCode;
    std::uint16_t leadingZero;
    char decimalChar;
    char thousandsChar;
  } cases[] = {
      {"iCurrDigits=0\n", 0, 6, 1, '.', ','},
      {"iCurrDigits=11\n", 11, 6, 1, '.', ','},
      {"iCurrDigits=5\niLZero=0\n", 5, 1, 0, '.', ','},
      {"iLZero=2\n", 2, 4, 0, '.', ','},
      {"sDecimal=,\nsThousand=.\n", 2, 4, 1, ',', '.'},
      {"sDecimal=\nsThousand=\n", 2, 4, 1, '\0', '\0'},
      // A quoted single space is a space; two quotes are the empty text.
      {"sThousand=\" \"\nsDecimal=\"\"\n", 2, 4, 1, '\0', ' '},
      // Only the first character counts.
      {"sDecimal=:-)\nsThousand='x'\n", 2, 4, 1, ':', '\''},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lines);
    readAll(c.lines);
    EXPECT_EQ(numberFormatSpec.decimalPlaces, c.decimalPlaces);
    EXPECT_EQ(numberFormatSpec.roundingCode, c.roundingCode);
    EXPECT_EQ(numberFormatSpec.leadingZero, c.leadingZero);
    EXPECT_EQ(numberFormatSpec.decimalChar, c.decimalChar);
    EXPECT_EQ(numberFormatSpec.thousandsChar, c.thousandsChar);
  }
}

TEST_F(RegionalSettings, NegativeCurrencyPatterns) {
  const struct {
    int value;
    std::uint16_t negativeFormat, symbolFirst, signInsideSymbol, symbolSpacing;
  } cases[] = {
      {0, 3, 1, 0, 2},  {1, 1, 1, 0, 2},  {2, 1, 1, 1, 2},  {3, 2, 1, 0, 2},     {4, 3, 0, 0, 2},
      {5, 1, 0, 0, 2},  {6, 2, 0, 1, 2},  {7, 2, 0, 0, 2},  {8, 1, 0, 0, 1},     {9, 1, 1, 0, 1},
      {10, 2, 0, 0, 1}, {11, 3, 0, 0, 1}, {-1, 3, 0, 0, 1}, {40000, 3, 0, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    readAll("iNegCurr=" + std::to_string(c.value) + "\n");
    EXPECT_EQ(numberFormatSpec.negativeFormat, c.negativeFormat);
    EXPECT_EQ(numberFormatSpec.symbolFirst, c.symbolFirst);
    EXPECT_EQ(numberFormatSpec.signInsideSymbol, c.signInsideSymbol);
    EXPECT_EQ(numberFormatSpec.symbolSpacing, c.symbolSpacing);
  }
}

TEST_F(RegionalSettings, DatePatterns) {
  const struct {
    const char *pattern;
    std::uint16_t order, dayZero, monthZero, fourDigits;
    const char *separator;
  } cases[] = {
      {"M/d/yy", 2, 0, 0, 0, "/"},
      {"dd.MM.yyyy", 1, 1, 1, 1, "."},
      {"yyyy-MM-dd", 0, 1, 1, 1, "-"},
      {"yyyyMMdd", 0, 1, 1, 1, "d"},
      {"dd/yy", 1, 1, 0, 0, "-"},     // no month
      {"yyyy.MM", 0, 0, 1, 1, "-"},   // ends with the month
      {"DD.MM.yy", 0, 0, 1, 0, "."},  // the tests are case-sensitive
      {"mm/dd/yy", 0, 1, 0, 0, "-"},
      {"yyy-MM-dd", 0, 1, 1, 0, "-"},     // only two more after the first y
      {"d M yyyy M", 1, 0, 0, 1, "-"},    // the separator follows the last M
      {"\"dd|MM|yy\"", 1, 1, 1, 0, "|"},  // quotes come off first
      {"\"\"", 0, 0, 0, 0, "-"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pattern);
    readAll(std::string("sShortDate=") + c.pattern + "\n");
    EXPECT_EQ(dateFormatSpec.dateOrder, c.order);
    EXPECT_EQ(dateFormatSpec.dayLeadingZero, c.dayZero);
    EXPECT_EQ(dateFormatSpec.monthLeadingZero, c.monthZero);
    EXPECT_EQ(dateFormatSpec.fourDigitYear, c.fourDigits);
    EXPECT_STREQ(dateSeparatorText, c.separator);
    EXPECT_EQ(dateFormatSpec.firstSeparator, dateSeparatorText);
    EXPECT_EQ(dateFormatSpec.secondSeparator, dateSeparatorText);
  }
}

TEST_F(RegionalSettings, ReadProfileStringRemovesOnePairOfDoubleQuotes) {
  const struct {
    const char *value;  // null: the key is absent
    const char *defaultText;
    std::uint16_t size;
    const char *expected;
  } cases[] = {
      {"\"ab\"", "", 100, "ab"},
      {"\"\"", "", 100, ""},
      {"\"", "", 100, "\""},
      {"\"ab", "", 100, "\"ab"},
      {"ab\"", "", 100, "ab\""},
      {"'ab'", "", 100, "'ab'"},
      {"\"a\"b\"", "", 100, "a\"b"},
      {"\"\"ab\"\"", "", 100, "\"ab\""},
      {nullptr, "\"dflt\"", 100, "dflt"},
      // Cut to size - 1 before the rule: the closing quote is gone.
      {"\"abcdef\"", "", 4, "\"ab"},
      {"\"ab\"", "", 5, "ab"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(absent)");
    profile_.setIntl(c.value != nullptr ? std::string("key=") + c.value + "\n" : "");
    char buffer[100];
    std::memset(buffer, 'x', sizeof buffer);
    readProfileString("key", c.defaultText, buffer, c.size);
    EXPECT_STREQ(buffer, c.expected);
  }
}

TEST_F(RegionalSettings, ReadProfileIntReturnsAndStores) {
  profile_.setIntl("small=-12\nlarge=70000\nword=abc\n");
  const struct {
    const char *key;
    std::int16_t expected;
  } cases[] = {{"small", -12}, {"large", INT16_MAX}, {"word", 0}, {"absent", 42}};
  for (const auto &c : cases) {
    std::int16_t stored = -1;
    EXPECT_EQ(readProfileInt(c.key, &stored, 42), c.expected) << c.key;
    EXPECT_EQ(stored, c.expected) << c.key;
  }
}

TEST(RoundingCode, ForEveryDigitCount) {
  const struct {
    std::int16_t digits;
    std::uint16_t code;
  } cases[] = {{-1, 6}, {0, 6},  {1, 5},  {2, 4},  {3, 3},   {4, 2},  {5, 1},
               {6, 13}, {7, 14}, {8, 15}, {9, 16}, {10, 17}, {11, 6}, {INT16_MAX, 6}};
  for (const auto &c : cases) EXPECT_EQ(roundingCodeForDigits(c.digits), c.code) << c.digits;
}

TEST_F(RegionalSettings, DigitsFollowTheValueKind) {
  readAll("iCurrDigits=4\niDigits=3\n");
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
    SCOPED_TRACE(step.kind);
    setDigitsForKind(step.kind);
    EXPECT_EQ(numberFormatSpec.decimalPlaces, step.decimalPlaces);
    EXPECT_EQ(numberFormatSpec.roundingCode, step.roundingCode);
  }

  // "iDigits" is read again for every decimal field; "iCurrDigits" only at job start.
  profile_.setIntl("iCurrDigits=1\niDigits=7\n");
  setDigitsForKind(6);
  EXPECT_EQ(numberFormatSpec.decimalPlaces, 7);
  EXPECT_EQ(numberFormatSpec.roundingCode, 14);
  setDigitsForKind(7);
  EXPECT_EQ(numberFormatSpec.decimalPlaces, 4);
  EXPECT_EQ(numberFormatSpec.roundingCode, 2);
}

}  // namespace
}  // namespace sepfmt::locale
