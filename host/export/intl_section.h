// An [Intl] profile section derived from the current POSIX locale, so that
// a user can adopt their regional settings in one step.
#pragma once

#include <string>

namespace sepfmt::host {

// The regional settings of a locale, as the plug-in's profile keys.
struct IntlSettings {
  std::string localeName;
  std::string language;      // sLanguage; empty when the locale's language has no abbreviation here
  std::string decimal;       // sDecimal
  std::string thousand;      // sThousand
  int currencyDigits = 2;    // iCurrDigits
  int digits = 2;            // iDigits
  int leadingZero = 1;       // iLZero
  int negativeCurrency = 1;  // iNegCurr
  std::string shortDate;     // sShortDate
};

// From the locale the environment selects (LC_ALL, LC_NUMERIC, ...).
IntlSettings settingsFromLocale();
// A date pattern of the profile from a strftime format: "%d.%m.%Y" -> "dd.MM.yyyy".
std::string shortDateFromStrftime(const std::string &format);
// The iNegCurr pattern number for the POSIX placement of sign and symbol.
int negativeCurrencyPattern(int signPosition, bool symbolPrecedes, bool separatedBySpace);
// The profile section, one key per line.
std::string formatIntlSection(const IntlSettings &settings);

}  // namespace sepfmt::host
