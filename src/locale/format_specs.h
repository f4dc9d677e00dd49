// The plug-in's number and date format records (in the job group of
// locale/locale_state.h), filled from the regional settings (section "Intl"
// of the profile) at every job start and handed to the host's formatValue.
#pragma once

#include <cstdint>

#include "locale/locale_state.h"
#include "sepfmt/rpx.h"

namespace sepfmt::locale {

void readNumberSettings();
void readDateSettings();
// Sets the decimal places of numberFormatSpec for a numeric value kind.
void setDigitsForKind(std::uint16_t kind);

// Profile readers of the section "Intl".
std::int16_t readProfileInt(const char *key, std::int16_t *result, std::int16_t defaultValue);
void readProfileString(const char *key, const char *defaultText, char *buffer, std::uint16_t size);
std::uint16_t roundingCodeForDigits(std::int16_t digits);

}  // namespace sepfmt::locale
