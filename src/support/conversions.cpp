#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/formatted_output.h"
#include "platform/heap.h"
#include "support/strings.h"

namespace sepfmt::support {
namespace {

constexpr std::size_t IntTextSize = 8;
constexpr std::size_t RealWorkSize = 104;
// The widest field that still fits the 8-byte result with its NUL.
constexpr std::int16_t IntTextWidthLimit = IntTextSize - 1;

}  // namespace

// A wider field than the result holds is narrowed to 7 characters: the value
// stays whole and nothing is written past the 8 bytes.
char *intToText(std::int16_t value, std::int16_t width) {
  if (width > IntTextWidthLimit) width = IntTextWidthLimit;
  if (width < -IntTextWidthLimit) width = -IntTextWidthLimit;
  char format[8];
  platform::wsprintf(format, "%%%dd", width);
  auto *text = static_cast<char *>(platform::heapAlloc(IntTextSize));
  if (text == nullptr) return nullptr;
  platform::wsprintf(text, format, value);
  return text;
}

// A text longer than the work buffer is cut to its 103 characters.
char *realToText(double value, std::int16_t decimals) {
  char work[RealWorkSize];
  std::snprintf(work, sizeof work, "%.*f", static_cast<int>(decimals), value);
  return duplicateString(work);
}

// Blanks, a sign, then decimal digits; wraps in 32 bits as the run time does.
std::int32_t textToLong(const char *text) {
  const char *p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  std::uint32_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    magnitude = magnitude * 10 + static_cast<std::uint32_t>(*p - '0');
  return static_cast<std::int32_t>(negative ? 0U - magnitude : magnitude);
}

double textToReal(const char *text) {
  return std::strtod(text, nullptr);
}

}  // namespace sepfmt::support
