// The format records as the module is loaded, before any job reads the
// regional settings.
#include <gtest/gtest.h>

#include <cstring>

#include "locale/format_specs.h"

namespace sepfmt::locale {
namespace {

TEST(InitialRecords, HoldTheirContentsUntilTheFirstJob) {
  const NumberFormatSpec &number = numberFormatSpec;
  EXPECT_EQ(number.size, sizeof(NumberFormatSpec));
  for (unsigned char byte : number.reserved0) EXPECT_EQ(byte, 0);
  EXPECT_EQ(number.negativeFormat, 1);
  EXPECT_EQ(number.reserved1, 1);
  EXPECT_EQ(number.leadingZero, 1);
  EXPECT_EQ(number.decimalPlaces, 0);
  EXPECT_EQ(number.roundingCode, 0);
  EXPECT_EQ(number.symbolSpacing, 0);
  EXPECT_EQ(number.reserved2, 0);
  EXPECT_EQ(number.reserved3, 0);
  EXPECT_EQ(number.symbolFirst, 1);
  EXPECT_EQ(number.signInsideSymbol, 1);
  EXPECT_EQ(number.thousandsChar, ' ');
  EXPECT_EQ(number.decimalChar, '.');
  ASSERT_NE(number.currencySymbol, nullptr);
  EXPECT_STREQ(number.currencySymbol, "");

  const DateFormatSpec &date = dateFormatSpec;
  EXPECT_EQ(date.size, sizeof(DateFormatSpec));
  for (unsigned char byte : date.reserved0) EXPECT_EQ(byte, 0);
  EXPECT_EQ(date.dateOrder, 2);
  EXPECT_EQ(date.dayLeadingZero, 1);
  EXPECT_EQ(date.monthLeadingZero, 1);
  EXPECT_EQ(date.fourDigitYear, 0);
  EXPECT_EQ(date.firstSeparator, dateSeparatorText);
  EXPECT_EQ(date.secondSeparator, dateSeparatorText);
  EXPECT_STREQ(dateSeparatorText, "/");
}

}  // namespace
}  // namespace sepfmt::locale
