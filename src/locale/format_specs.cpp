// The module-wide format records with their contents before the first job.
#include "locale/format_specs.h"

namespace sepfmt::locale {
namespace {

const char emptyCurrencySymbol[] = "";

}  // namespace

NumberFormatSpec numberFormatSpec = {
    .size = sizeof(NumberFormatSpec),
    .reserved0 = {},
    .negativeFormat = RPX_NEGATIVE_LEADING_MINUS,
    .reserved1 = 1,
    .leadingZero = 1,
    .decimalPlaces = 0,
    .roundingCode = 0,
    .symbolSpacing = 0,
    .reserved2 = 0,
    .reserved3 = 0,
    .symbolFirst = 1,
    .signInsideSymbol = 1,
    .thousandsChar = ' ',
    .decimalChar = '.',
    .currencySymbol = emptyCurrencySymbol,
};

char dateSeparatorText[2] = {'/', '\0'};

// Both separators point at the one separator text.
DateFormatSpec dateFormatSpec = {
    .size = sizeof(DateFormatSpec),
    .reserved0 = {},
    .dateOrder = RPX_DATE_MONTH_FIRST,
    .dayLeadingZero = 1,
    .monthLeadingZero = 1,
    .fourDigitYear = 0,
    .firstSeparator = dateSeparatorText,
    .secondSeparator = dateSeparatorText,
};

}  // namespace sepfmt::locale
