// Readers of the section "Intl" and the host's rounding code for a number of
// decimal places.
#include <climits>
#include <cstring>

#include "locale/format_specs.h"
#include "locale/intl_keys.h"
#include "platform/profile.h"

namespace sepfmt::locale {
namespace {

constexpr char DoubleQuote = '"';

// The profile answers in int; a setting is a 16-bit value, held at its limits.
std::int16_t toSetting(int value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(value);
}

}  // namespace

std::int16_t readProfileInt(const char *key, std::int16_t *result, std::int16_t defaultValue) {
  const std::int16_t value = toSetting(platform::GetProfileInt(IntlSection, key, defaultValue));
  if (result != nullptr) *result = value;
  return value;
}

void readProfileString(const char *key, const char *defaultText, char *buffer, std::uint16_t size) {
  if (buffer == nullptr || size == 0) return;
  const int count = platform::GetProfileString(IntlSection, key, defaultText, buffer, size);
  if (count < 0 || count >= size) {
    buffer[0] = '\0';
    return;
  }
  const auto length = static_cast<std::size_t>(count);
  // A value enclosed in a pair of double quotes loses them: the text after
  // the opening quote, closing quote and NUL included, moves to the front.
  if (length >= 2 && buffer[0] == DoubleQuote && buffer[length - 1] == DoubleQuote) {
    std::memmove(buffer, buffer + 1, length);
    buffer[length - 2] = '\0';
  }
}

std::uint16_t roundingCodeForDigits(std::int16_t digits) {
  constexpr std::uint16_t OutOfRangeCode = 6;
  if (digits >= 1 && digits <= 5) return static_cast<std::uint16_t>(6 - digits);
  if (digits >= 6 && digits <= 10) return static_cast<std::uint16_t>(digits + 7);
  return OutOfRangeCode;
}

}  // namespace sepfmt::locale
