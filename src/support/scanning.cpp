#include <cstring>

#include "support/strings.h"

// Byte-by-byte scanners: none of them looks at lead bytes.
namespace sepfmt::support {
namespace {

constexpr std::uint8_t CarriageReturn = 0x0D;
constexpr std::uint8_t LineFeed = 0x0A;
// Ends a line only when a line feed follows it.
constexpr std::uint8_t SoftReturn = 0x8D;

std::uint8_t byteAt(const char *p) {
  return static_cast<std::uint8_t>(*p);
}

bool breakStartsAt(const char *p) {
  const std::uint8_t byte = byteAt(p);
  if (byte == CarriageReturn || byte == LineFeed) return true;
  return byte == SoftReturn && byteAt(p + 1) == LineFeed;
}

}  // namespace

std::uint16_t trimTrailingBlanks(char *text) {
  std::size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
  return static_cast<std::uint16_t>(length);
}

std::uint16_t isPrintableChar(std::uint8_t byte) {
  return byte >= 0x20 && byte != 0x7F ? 1 : 0;
}

std::uint16_t wordLength(const char *text) {
  std::uint16_t length = 0;
  for (const char *p = text; *p != '\0'; ++p, ++length) {
    if (*p == ' ' || *p == '\t' || breakStartsAt(p)) break;
  }
  return length;
}

std::uint16_t blankLength(const char *text) {
  std::uint16_t length = 0;
  while (text[length] == ' ' || text[length] == '\t') ++length;
  return length;
}

// Two equal breaks in a row are two breaks; two different ones are one.
std::uint16_t lineBreakLength(const char *position) {
  if (!breakStartsAt(position)) return 0;
  if (position[1] == position[0]) return 1;
  return breakStartsAt(position + 1) ? 2 : 1;
}

}  // namespace sepfmt::support
