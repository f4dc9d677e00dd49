// The section and keys of the regional settings, with their defaults.
#pragma once

#include <cstdint>

namespace sepfmt::locale {

inline constexpr const char *IntlSection = "Intl";

inline constexpr const char *CurrencyDigitsKey = "iCurrDigits";
inline constexpr std::int16_t CurrencyDigitsDefault = 2;
inline constexpr const char *LeadingZeroKey = "iLZero";
inline constexpr std::int16_t LeadingZeroDefault = 1;
inline constexpr const char *NegativeCurrencyKey = "iNegCurr";
inline constexpr std::int16_t NegativeCurrencyDefault = 0;
inline constexpr const char *DecimalKey = "sDecimal";
inline constexpr const char *DecimalDefault = ".";
inline constexpr const char *ThousandKey = "sThousand";
inline constexpr const char *ThousandDefault = ",";
inline constexpr const char *ShortDateKey = "sShortDate";
inline constexpr const char *ShortDateDefault = "yy-MM-dd";
inline constexpr const char *DigitsKey = "iDigits";
inline constexpr std::int16_t DigitsDefault = 2;

// Room for a text setting: 99 characters and the NUL.
inline constexpr std::uint16_t SettingBufferSize = 100;

}  // namespace sepfmt::locale
