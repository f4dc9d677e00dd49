// The regional settings' part of the module state (the layers' parts are
// gathered in boundary/module_state.h).
//
//   job  the number and date format records and the currency digits, read
//        from the profile at every job start and shared by every instance:
//        each job start fills them again. Before the first job they hold
//        the values below.
#pragma once

#include <cstdint>

#include "sepfmt/rpx.h"

namespace sepfmt::locale {

inline constexpr char EmptyCurrencySymbol[] = "";

struct LocaleState {
  struct Job {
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
        .currencySymbol = EmptyCurrencySymbol,
    };
    char dateSeparatorText[2] = {'/', '\0'};
    // Both separators point at the one separator text of this record.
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
    // The "iCurrDigits" values of the current job, which currency fields reuse.
    std::int16_t currencyDecimalPlaces = 0;
    std::uint16_t currencyRoundingCode = 0;
  } job;
};

// Hidden: the module's own, addressed directly, never through the GOT.
[[gnu::visibility("hidden")]] extern constinit LocaleState localeState;

// Back to the state before load: this part and the platform's.
void resetLocaleState() noexcept;

}  // namespace sepfmt::locale
