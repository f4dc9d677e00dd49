// The format records as the module is loaded, before any job reads the
// regional settings, and as a reset of the module's state makes them again.
#include <gtest/gtest.h>

#include <cstring>

#include "locale/locale_state.h"

namespace sepfmt::locale {
namespace {

// Checks the number and date records in localeState.job against one list of starting values, once
// as the process begins and once after resetLocaleState. Both tests share this helper, so a reset
// has to restore just what loading gave. The separators are compared by address as well as by
// text, because the date record must point into the job's own buffer.
void expectInitialRecords() {
  const NumberFormatSpec &number = localeState.job.numberFormatSpec;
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

  const DateFormatSpec &date = localeState.job.dateFormatSpec;
  EXPECT_EQ(date.size, sizeof(DateFormatSpec));
  for (unsigned char byte : date.reserved0) EXPECT_EQ(byte, 0);
  EXPECT_EQ(date.dateOrder, 2);
  EXPECT_EQ(date.dayLeadingZero, 1);
  EXPECT_EQ(date.monthLeadingZero, 1);
  EXPECT_EQ(date.fourDigitYear, 0);
  const char *separator = localeState.job.dateSeparatorText;
  EXPECT_EQ(date.firstSeparator, separator);
  EXPECT_EQ(date.secondSeparator, separator);
  EXPECT_STREQ(separator, "/");
}

// Runs first in the default order; after the reset test it would still pass, but no longer show
// the state at load.
TEST(InitialRecords, HoldTheirContentsUntilTheFirstJob) {
  expectInitialRecords();
}

// The decimal places, decimal character and separator are first set away from their starting
// values, so a reset that left them alone would fail. The currency digits lie outside both records
// and need their own check.
TEST(InitialRecords, AResetMakesThemAgainPointingIntoTheModuleState) {
  LocaleState::Job &job = localeState.job;
  job.numberFormatSpec.decimalPlaces = 4;
  job.numberFormatSpec.decimalChar = ',';
  job.dateFormatSpec.dateOrder = RPX_DATE_YEAR_FIRST;
  job.dateSeparatorText[0] = '.';
  job.currencyDecimalPlaces = 3;
  resetLocaleState();
  expectInitialRecords();
  EXPECT_EQ(job.currencyDecimalPlaces, 0);
}

}  // namespace
}  // namespace sepfmt::locale
