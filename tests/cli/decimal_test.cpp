// Exact decimals: what reads as a number, and the digits written back,
// on both sides of 64 bits.
#include "host/report/decimal.h"

#include <gtest/gtest.h>

#include "host/format/value_text.h"
#include "host/report/calendar.h"

namespace sepfmt::host {
namespace {

TEST(Decimal, ReadsAndWritesBackExactly) {
  const struct {
    const char *text;
    const char *written;  // null: not a number
  } cases[] = {
      {"0", "0"},
      {"-0.05", "-0.05"},
      {"+12.50", "12.5"},
      {"123456789012345678", "123456789012345678"},  // 18 digits
      {"1234567890123456789", "1234567890123456789"},
      {"-18446744073709551616", "-18446744073709551616"},  // 2^64
      {"9999999999999999999999999999999999999", "9999999999999999999999999999999999999"},
      {"10000000000000000000000000000000000000", nullptr},  // 10^37: too large
      {"0.123456789012345678", "0.123456789012345678"},
      {"0.1234567890123456780", "0.123456789012345678"},  // a zero beyond 18 places
      {"0.1234567890123456789", nullptr},                 // a digit beyond them
      {"1e3", "1000"},
      {"1.5e-2", "0.015"},
      {"", nullptr},
      {"-", nullptr},
      {"1.2.3", nullptr},
      {"12a", nullptr},
  };
  for (const auto &c : cases) {
    const std::optional<Decimal> number = Decimal::parse(c.text);
    if (c.written == nullptr) {
      EXPECT_FALSE(number) << c.text;
    } else {
      ASSERT_TRUE(number) << c.text;
      EXPECT_EQ(number->toString(), c.written) << c.text;
    }
  }
}

TEST(Decimal, RendersRoundedAndGroupedDigitsOfAnySize) {
  const struct {
    const char *value;
    const char *text;  // by the default number format: 2 places, "," groups
  } cases[] = {
      {"0.004", "0.00"},
      {"0.005", "0.01"},
      {"-0.5", "0.50"},
      {"999.995", "1,000.00"},
      {"18446744073709551615", "18,446,744,073,709,551,615.00"},  // 2^64 - 1
      {"12345678901234567890.125", "12,345,678,901,234,567,890.13"},
      {"-99999999999999999999.999", "100,000,000,000,000,000,000.00"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(renderByReportFormat(*Decimal::parse(c.value), defaultFormat(KindNumber)).text,
              c.text)
        << c.value;
  }
}

TEST(Calendar, ReadsRealDatesOnly) {
  const struct {
    const char *text;
    bool real;
  } cases[] = {
      {"2024-02-29", true},  {"2023-02-29", false}, {"1900-02-29", false},
      {"2000-02-29", true},  {"2024-04-31", false}, {"2024-13-01", false},
      {"0000-01-01", false}, {"9999-12-31", true},  {"2024-1-05", false},
  };
  for (const auto &c : cases) EXPECT_EQ(parseDate(c.text).has_value(), c.real) << c.text;
}

}  // namespace
}  // namespace sepfmt::host
