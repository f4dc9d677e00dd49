// How the host writes values by the plug-in's format records and by a
// report's own formats.
#include "host/format/value_text.h"

#include <gtest/gtest.h>

#include "host/format/date_text.h"
#include "row_name.h"

namespace sepfmt::host {
namespace {

// Builds a number spec from the members the rows vary. The rest is fixed: with an empty currency
// symbol, symbolFirst and symbolSpacing leave no trace in the expected texts, and a test that sets
// a symbol sets its place and spacing too.
NumberFormatSpec numberSpec(std::int16_t places, std::uint16_t rounding, char thousands,
                            char decimal, std::uint16_t leadingZero, std::uint16_t negative) {
  // The braces zero each member not set below, so signInsideSymbol is 0 until a test turns it on.
  NumberFormatSpec spec{};
  spec.size = sizeof spec;
  spec.decimalPlaces = places;
  spec.roundingCode = rounding;
  spec.thousandsChar = thousands;
  spec.decimalChar = decimal;
  spec.leadingZero = leadingZero;
  spec.negativeFormat = negative;
  spec.symbolFirst = 1;
  spec.symbolSpacing = 2;
  spec.currencySymbol = "";
  return spec;
}

// The value is kept as text and parsed as a decimal, so 2.345 is an exact half; a binary floating
// number could not hold it.
struct NumberCase {
  const char *name;
  const char *value;
  NumberFormatSpec spec;
  const char *joined;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
  // bytes of the struct.
  friend void PrintTo(const NumberCase &c, std::ostream *os) { *os << c.name; }
};

// The arguments of numberSpec are places, rounding code, thousands character, decimal character,
// leading zero and negative format. Rounding and printed places are separate: code 6 with 2 places
// turns 5.6789 into 6 and still writes "6.00". The sign is settled after rounding: -0.001 at 2
// places is "0.00" even with format 3, which writes parentheses, but at 5 places it keeps its
// minus.
const NumberCase numberCases[] = {
    {"grouped", "1234567.891", numberSpec(2, 4, ',', '.', 1, 1), "1,234,567.89"},
    // 0: no thousands separator; a number is never written without its
    // decimal mark, "." stands in for none.
    {"no_characters", "1234567.891", numberSpec(2, 4, 0, 0, 1, 1), "1234567.89"},
    {"decimal_comma", "1234.5", numberSpec(2, 4, '.', ',', 1, 1), "1.234,50"},
    {"no_leading_zero", "0.5", numberSpec(2, 4, ',', '.', 0, 1), ".50"},
    {"leading_zero", "0.5", numberSpec(2, 4, ',', '.', 1, 1), "0.50"},
    {"minus_before", "-3.25", numberSpec(2, 4, ',', '.', 1, 1), "-3.25"},
    {"minus_after", "-3.25", numberSpec(2, 4, ',', '.', 1, 2), "3.25-"},
    {"parentheses", "-3.25", numberSpec(2, 4, ',', '.', 1, 3), "(3.25)"},
    {"rounds_to_zero_no_sign", "-0.001", numberSpec(2, 4, ',', '.', 1, 3), "0.00"},
    {"half_away_from_zero", "2.345", numberSpec(2, 4, ',', '.', 1, 1), "2.35"},
    {"negative_half_away_from_zero", "-2.345", numberSpec(2, 4, ',', '.', 1, 1), "-2.35"},
    {"code_6_rounds_to_units", "5.6789", numberSpec(2, 6, ',', '.', 1, 1), "6.00"},
    // Past 10 places the plug-in hands code 6: rounded where the printed
    // decimals end, at most 18 of them.
    {"code_6_at_11_places", "1234567.891", numberSpec(11, 6, ',', '.', 1, 1),
     "1,234,567.89100000000"},
    {"code_6_at_12_places", "0.1234567890129", numberSpec(12, 6, ',', '.', 1, 1), "0.123456789013"},
    {"code_6_at_18_places", "0.123456789012345678", numberSpec(18, 6, ',', '.', 1, 1),
     "0.123456789012345678"},
    {"code_6_at_19_places_writes_18", "1.5", numberSpec(19, 6, ',', '.', 1, 1),
     "1.500000000000000000"},
    {"code_6_at_255_places_writes_18", "1.5", numberSpec(255, 6, ',', '.', 1, 1),
     "1.500000000000000000"},
    {"code_0_at_the_places", "5.6789", numberSpec(0, 0, ',', '.', 1, 1), "6"},
    // Code 14: 7 places.
    {"code_14_seven_places", "1.23456789", numberSpec(7, 14, ',', '.', 1, 1), "1.2345679"},
    {"code_3", "1.23456", numberSpec(3, 3, ',', '.', 1, 1), "1.235"},
    // Negative places: none.
    {"negative_places", "12", numberSpec(-1, 6, ',', '.', 1, 1), "12"},
    {"whole_groups_of_three", "123456", numberSpec(2, 0, ',', '.', 1, 1), "123,456.00"},
    {"rounding_adds_a_group", "999.996", numberSpec(2, 0, ',', '.', 1, 1), "1,000.00"},
    {"zeros_on_both_sides", "0.001", numberSpec(5, 0, ',', '.', 1, 1), "0.00100"},
    {"zeros_without_leading_zero", "-0.001", numberSpec(5, 0, ',', '.', 0, 1), "-.00100"},
    // No decimals: the zero stays.
    {"zero_without_decimals", "0", numberSpec(0, 0, ',', '.', 0, 1), "0"},
};

class NumberSpecRows : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberSpecRows, RendersEveryMember) {
  const NumberCase &c = GetParam();
  // The parse result is dereferenced unchecked, so a row's value must be a valid decimal text.
  const RenderedText text =
      renderByNumberSpec(*Decimal::parse(c.value), c.spec, defaultFormat(KindNumber));
  EXPECT_EQ(text.joined(), c.joined);
}

// ValuesIn makes one test of each row, so a new case needs no more than a new row in the table.
INSTANTIATE_TEST_SUITE_P(NumberSpec, NumberSpecRows, ::testing::ValuesIn(numberCases), RowName());

TEST(NumberSpec, PlacesTheCurrencySymbolAndTheSignByTheSpec) {
  NumberFormatSpec spec = numberSpec(2, 4, ',', '.', 1, 1);
  spec.currencySymbol = "EUR";
  // Symbol last with spacing 1 puts one blank between number and symbol, and the minus stays at
  // the front of the number.
  spec.symbolFirst = 0;
  spec.symbolSpacing = 1;
  EXPECT_EQ(renderByNumberSpec(*Decimal::parse("-1"), spec, {}).joined(), "-1.00 EUR");
  spec.symbolFirst = 1;
  // symbolSpacing is still 1 from above, so the blank follows "EUR" and the minus stands after it,
  // directly before the digits.
  spec.signInsideSymbol = 1;
  EXPECT_EQ(renderByNumberSpec(*Decimal::parse("-1"), spec, {}).joined(), "EUR -1.00");
  // The same spec again, now by its parts: symbol, blank and minus all go to the prefix, and the
  // text holds the digits alone.
  const RenderedText parts = renderByNumberSpec(*Decimal::parse("-1"), spec, {});
  EXPECT_EQ(parts.prefix, "EUR -");
  EXPECT_EQ(parts.text, "1.00");
}

// Order 1 is day, month, year; 2 is month, day, year; 0 is year, month, day. Each flag is 1 for
// the padded or four-digit form and 0 for the short one.
DateFormatSpec dateSpec(std::uint16_t order, std::uint16_t day, std::uint16_t month,
                        std::uint16_t year, const char *first, const char *second) {
  DateFormatSpec spec{};
  spec.size = sizeof spec;
  spec.dateOrder = order;
  spec.dayLeadingZero = day;
  spec.monthLeadingZero = month;
  spec.fourDigitYear = year;
  spec.firstSeparator = first;
  spec.secondSeparator = second;
  return spec;
}

TEST(DateSpec, RendersOrderZerosYearAndSeparators) {
  // Year, month, day. Day and month differ and are both below ten, so a swapped order or a lost
  // zero shows in the text.
  const Date date{2007, 3, 4};
  EXPECT_EQ(renderDateBySpec(date, dateSpec(1, 1, 1, 1, ".", ".")), "04.03.2007");
  EXPECT_EQ(renderDateBySpec(date, dateSpec(2, 0, 0, 0, "/", "/")), "3/4/07");
  EXPECT_EQ(renderDateBySpec(date, dateSpec(0, 1, 1, 0, "-", "-")), "07-03-04");
  // The separator "d" is written as it stands, not read as a day. Only the day is padded here, so
  // the two zero flags are seen to work apart.
  EXPECT_EQ(renderDateBySpec(date, dateSpec(7, 1, 0, 1, "d", "d")),
            "2007d3d04");  // other orders: year first
  // A null separator and an empty one both write nothing.
  EXPECT_EQ(renderDateBySpec(date, dateSpec(1, 1, 1, 1, nullptr, "")), "04032007");
  EXPECT_EQ(renderDateBySpec(date, dateSpec(1, 0, 0, 1, " day of month ", " of the year ")),
            "4 day of month 3 of the year 2007");  // separators of any length
  EXPECT_EQ(renderDateBySpec(Date{5, 10, 9}, dateSpec(0, 0, 0, 1, "-", "-")),
            "0005-10-9");  // a year of four digits is padded
}

TEST(ReportFormat, PatternsAndKinds) {
  const DateTime moment{{2024, 11, 5}, {15, 7, 9}};
  // Hour 15 is 3 PM on the twelve-hour clock of "h"; "mm" is the minutes, padded to 07, while
  // "MMM" is the month's short name.
  EXPECT_EQ(renderDatePattern(moment, "d MMM yyyy, h:mm tt"), "5 Nov 2024, 3:07 PM");
  // A run of four "d" gives the two-digit day, the quoted "d" after it is plain text, and a
  // doubled quote inside quotes writes one quote.
  EXPECT_EQ(renderDatePattern(moment, "dddd'd' 'o''clock' HH"), "05d o'clock 15");  // runs, quotes
  ReportFormat yesNo = defaultFormat(KindBoolean);
  yesNo.trueText = "ja";
  EXPECT_EQ(renderByReportFormat(true, yesNo).joined(), "ja");
  EXPECT_EQ(renderByReportFormat(*Decimal::parse("-1234.5"), defaultFormat(KindCurrency)).joined(),
            "-$1,234.50");
  // std::monostate is the null value: it gives an empty text, without even the currency symbol.
  EXPECT_EQ(renderByReportFormat(std::monostate{}, defaultFormat(KindCurrency)).joined(), "");
  ReportFormat spaced = defaultFormat(KindNumber);
  spaced.number.thousands = "\u2009";  // a separator of several bytes
  spaced.number.decimalMark = "\u066b";
  spaced.number.decimals = 1;
  // One decimal of 1234567.25 is a half, rounded away from zero to .3. The marks are strings here,
  // not single characters as in the spec, so each is inserted whole between the digits.
  EXPECT_EQ(renderByReportFormat(*Decimal::parse("1234567.25"), spaced).joined(),
            "1\u2009234\u2009567\u066b3");
}

}  // namespace
}  // namespace sepfmt::host
