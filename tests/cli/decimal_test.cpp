// Exact decimals: what reads as a number, and the digits written back,
// on both sides of 64 bits.
#include "host/values/decimal.h"

#include <gtest/gtest.h>

#include "host/format/value_text.h"
#include "host/values/calendar.h"
#include "row_name.h"

namespace sepfmt::host {
namespace {

// Three tables of rows feed three value-parameterized suites: text through Decimal::parse and
// toString, a parsed value through the default number format, and date text through parseDate.
// Each row struct carries its own PrintTo, which GoogleTest finds by argument-dependent lookup, so
// a failure shows the row's name instead of raw bytes.
struct ParseCase {
  const char *name;
  const char *text;
  const char *written;  // null: not a number
  friend void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.name; }
};

// The rows sit in pairs around the limits of 37 digits and 18 decimal places. A 19th place that is
// zero loses nothing and reads; a 19th place of 9 is refused, not rounded. The written form has no
// plus sign, trailing zeros or exponent, so 1.5e-2 comes back as 0.015.
const ParseCase parseCases[] = {
    {"zero", "0", "0"},
    {"negative_fraction", "-0.05", "-0.05"},
    {"plus_sign_and_trailing_zero", "+12.50", "12.5"},
    {"digits_18", "123456789012345678", "123456789012345678"},
    {"digits_19", "1234567890123456789", "1234567890123456789"},
    // 2^64.
    {"minus_2_to_the_64", "-18446744073709551616", "-18446744073709551616"},
    {"digits_37", "9999999999999999999999999999999999999", "9999999999999999999999999999999999999"},
    // 10^37: too large.
    {"ten_to_the_37_too_large", "10000000000000000000000000000000000000", nullptr},
    {"places_18", "0.123456789012345678", "0.123456789012345678"},
    {"zero_beyond_18_places", "0.1234567890123456780", "0.123456789012345678"},
    {"digit_beyond_18_places", "0.1234567890123456789", nullptr},
    {"exponent", "1e3", "1000"},
    {"negative_exponent", "1.5e-2", "0.015"},
    {"empty", "", nullptr},
    {"sign_alone", "-", nullptr},
    {"two_points", "1.2.3", nullptr},
    {"trailing_letter", "12a", nullptr},
};

class DecimalParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DecimalParse, ReadsAndWritesBackExactly) {
  const ParseCase &c = GetParam();
  const std::optional<Decimal> number = Decimal::parse(c.text);
  if (c.written == nullptr) {
    EXPECT_FALSE(number) << c.text;
  } else {
    // Must be an ASSERT: the next line dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(number) << c.text;
    EXPECT_EQ(number->toString(), c.written) << c.text;
  }
}

// The last argument names the instances. GoogleTest needs those names unique in the suite and made
// of letters, digits and underscores, which binds the name of a new row.
INSTANTIATE_TEST_SUITE_P(Decimal, DecimalParse, ::testing::ValuesIn(parseCases), RowName());

struct RenderCase {
  const char *name;
  const char *value;
  const char *text;  // by the default number format: 2 places, "," groups
  friend void PrintTo(const RenderCase &c, std::ostream *os) { *os << c.name; }
};

// Halves round away from zero, and the carry may lengthen the number: 999.995 becomes 1000.00 and
// so gains a group mark. The expected texts of negative values have no minus sign.
const RenderCase renderCases[] = {
    {"rounds_down", "0.004", "0.00"},
    {"rounds_half_up", "0.005", "0.01"},
    {"negative_half", "-0.5", "0.50"},
    {"rounding_adds_a_group", "999.995", "1,000.00"},
    // 2^64 - 1.
    {"two_to_the_64_less_one", "18446744073709551615", "18,446,744,073,709,551,615.00"},
    {"past_64_bits", "12345678901234567890.125", "12,345,678,901,234,567,890.13"},
    {"negative_rounding_past_64_bits", "-99999999999999999999.999",
     "100,000,000,000,000,000,000.00"},
};

class DecimalRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(DecimalRender, RendersRoundedAndGroupedDigitsOfAnySize) {
  const RenderCase &c = GetParam();
  // The parse result is dereferenced unchecked, so a row's value must be one that Decimal::parse
  // accepts. Only the text member is compared.
  EXPECT_EQ(renderByReportFormat(*Decimal::parse(c.value), defaultFormat(KindNumber)).text, c.text)
      << c.value;
}

INSTANTIATE_TEST_SUITE_P(Decimal, DecimalRender, ::testing::ValuesIn(renderCases), RowName());

struct DateCase {
  const char *name;
  const char *text;
  bool real;
  friend void PrintTo(const DateCase &c, std::ostream *os) { *os << c.name; }
};

// A century year is a leap year only when 400 divides it, hence 1900 against 2000.
const DateCase dateCases[] = {
    {"leap_day", "2024-02-29", true},
    {"no_leap_day", "2023-02-29", false},
    {"century_without_leap_day", "1900-02-29", false},
    {"leap_century", "2000-02-29", true},
    {"day_31_of_a_30_day_month", "2024-04-31", false},
    {"month_13", "2024-13-01", false},
    {"year_0", "0000-01-01", false},
    {"last_day", "9999-12-31", true},
    {"month_of_one_digit", "2024-1-05", false},
};

class CalendarDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(CalendarDates, OnlyRealDatesRead) {
  EXPECT_EQ(parseDate(GetParam().text).has_value(), GetParam().real);
}

INSTANTIATE_TEST_SUITE_P(Calendar, CalendarDates, ::testing::ValuesIn(dateCases), RowName());

}  // namespace
}  // namespace sepfmt::host
